/*
 * Checks how dark mode and accent colour are derived from the desktop portal, from GTK settings
 * when the portal is absent or states no preference, and how changes are announced. FakePortal
 * plays the portal over D-Bus, gtkTheme stands in for the GTK settings, and ChangeCounter counts
 * notifications while processUntil runs the event loop. The tests need a session bus without a
 * real portal, because its settings would override the GTK name. The last test covers
 * FixedAppearance, which is installed as the current appearance through ScopedAppearance.
 */
#include "FakePortal.h"

#include "platform/foundation/SystemLog.h"
#include "platform/services/DesktopAppearance.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::services::AccentColor;
using platform::services::Appearance;
using platform::services::DesktopAppearance;
using platform::services::FixedAppearance;
using platform::services::GtkThemeSettings;
using platform::services::ScopedAppearance;
using testsupport::FakePortal;

namespace {

// Waits for D-Bus traffic, not for time: fails only if the bus never delivers.
template <typename Predicate>
bool processUntil(Predicate predicate)
{
    // The 30 seconds are only an upper bound; the loop ends as soon as the predicate holds. Asking
    // it once more on return counts a condition met during the final round.
    QDeadlineTimer deadline(30000);
    while (!predicate() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return predicate();
}

DesktopAppearance::GtkReader gtkTheme(const QString& name)
{
    // The name is captured by value, because the reader is called after this function has
    // returned. The flag stays false, so the theme name alone decides.
    return [name] { return GtkThemeSettings{name, false}; };
}

// The observer captures this, so a counter must stay where it was built. Creating it after the
// appearance keeps the initial reading out of the count.
struct ChangeCounter {
    explicit ChangeCounter(Appearance& appearance)
        : token(appearance.changes().addObserver(Appearance::themeChangedNotification, nullptr,
                                                 [this](const auto&) { ++count; }))
    {
    }
    // Declared before token, so it is zero before the observer can run and still exists while
    // token is destroyed.
    int count = 0;
    platform::foundation::ObserverToken token;
};

// Collects log lines for the duration of a test. The sink captures the fixture, so the destructor
// has to put the previous one back before the fixture is gone.
class SilentLog : public ::testing::Test {
protected:
    SilentLog() { m_previous = platform::foundation::SystemLog::setSink([this](const QString& line) { lines << line; }); }
    ~SilentLog() override { platform::foundation::SystemLog::setSink(m_previous); }
    QStringList lines;

private:
    platform::foundation::SystemLog::Sink m_previous;
};

using DesktopAppearanceTest = SilentLog;

} // namespace

TEST_F(DesktopAppearanceTest, WithoutPortalTheGtkThemeNameDecides)
{
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(DesktopAppearance::portalService));
    struct Case { QString theme; bool dark; };
    // "dark" counts only as a separate ending after a hyphen or colon, so Darkroom is a light
    // theme, as is an empty name.
    for (const Case& c : {Case{"Adwaita", false}, Case{"Adwaita-dark", true}, Case{"Adwaita:dark", true},
                          Case{"Darkroom", false}, Case{"", false}}) {
        DesktopAppearance appearance(QDBusConnection::sessionBus(), gtkTheme(c.theme));
        EXPECT_EQ(appearance.isDark(), c.dark) << c.theme.toStdString();
        EXPECT_FALSE(appearance.usesPortal());
        // Light is expressed by the absence of a value, not by a "Light" string.
        EXPECT_EQ(appearance.interfaceStyle(), c.dark ? std::optional<QString>("Dark") : std::nullopt);
        EXPECT_FALSE(appearance.aquaColorVariant()) << "no accent without the portal";
        EXPECT_FALSE(appearance.globalValue("AppleAquaColorVariant"));
    }
}

TEST_F(DesktopAppearanceTest, PortalColourSchemeAndAccentBackTheGlobalKeys)
{
    FakePortal portal("portal", true);
    struct Case {
        std::optional<uint> scheme;
        QString gtk;
        std::optional<QVariant> accent;
        bool dark;
        std::optional<int> variant;
    };
    // Scheme 1 is dark and 2 is light whatever GTK says, which is why row two is light despite
    // Adwaita-dark. Accents are reduced to a variant number: 0.21, 0.52, 0.89 gives 1, and the
    // nearly equal parts 0.5, 0.5, 0.52 give 6. Negative parts, or a string in place of a colour,
    // give no accent.
    const Case cases[] = {
        {1u, "Adwaita", std::nullopt, true, std::nullopt},
        {2u, "Adwaita-dark", FakePortal::accent(0.21, 0.52, 0.89), false, 1},
        {0u, "Adwaita-dark", FakePortal::accent(0.5, 0.5, 0.52), true, 6},  // no preference: GTK's name
        {0u, "Adwaita", FakePortal::accent(-1, -1, -1), false, std::nullopt}, // out of range: none
        {std::nullopt, "Adwaita", QVariant(QStringLiteral("blue")), false, std::nullopt},
        {7u, "Adwaita-dark", std::nullopt, true, std::nullopt}, // unknown scheme: GTK's name
    };
    for (const Case& c : cases) {
        // One portal serves all rows, so a row without a value has to remove what the row before
        // it stored.
        c.scheme ? portal.settings().setValue("color-scheme", *c.scheme) : portal.settings().removeValue("color-scheme");
        c.accent ? portal.settings().setValue("accent-color", *c.accent) : portal.settings().removeValue("accent-color");
        // Built after the settings are in place, so each row tests the initial reading and not a
        // change signal.
        DesktopAppearance appearance(QDBusConnection::sessionBus(), gtkTheme(c.gtk));
        EXPECT_EQ(appearance.isDark(), c.dark);
        EXPECT_EQ(appearance.globalValue("AppleInterfaceStyle"), c.dark ? std::optional<QVariant>("Dark") : std::nullopt);
        EXPECT_EQ(appearance.aquaColorVariant(), c.variant);
    }
}

TEST_F(DesktopAppearanceTest, ChangesAreAnnouncedOnlyWhenTheyComeFromThePortal)
{
    FakePortal portal("portal", true);
    FakePortal impostor("impostor", false);
    portal.settings().setValue("color-scheme", 2u);
    DesktopAppearance appearance(QDBusConnection::sessionBus(), gtkTheme("Adwaita"));
    ChangeCounter changes(appearance);
    ASSERT_FALSE(appearance.isDark());

    impostor.emitChange("color-scheme", 1u);
    // The flush and the event pass give the foreign signal its chance to arrive; without them the
    // checks below could pass merely because nothing had been delivered yet.
    impostor.flushTo(QDBusConnection::sessionBus());
    QCoreApplication::processEvents();
    EXPECT_FALSE(appearance.isDark());
    EXPECT_EQ(changes.count, 0);

    portal.emitChange("color-scheme", 1u);
    ASSERT_TRUE(processUntil([&] { return changes.count == 1; }));
    EXPECT_TRUE(appearance.isDark());

    portal.emitChange("accent-color", FakePortal::accent(0.55, 0.55, 0.55));
    ASSERT_TRUE(processUntil([&] { return changes.count == 2; }));
    EXPECT_EQ(appearance.aquaColorVariant(), 6);

    // The same value again, or another namespace's key, changes nothing.
    portal.emitChange("color-scheme", 1u);
    // D-Bus keeps the order of signals from one sender. The accent change is sent last, so once it
    // is seen the two before it have been handled, and a count of 3 shows they announced nothing.
    portal.emitChange("contrast", 1u);
    portal.emitChange("accent-color", FakePortal::accent(0.1, 0.3, 0.9));
    ASSERT_TRUE(processUntil([&] { return changes.count == 3; }));
    EXPECT_EQ(appearance.aquaColorVariant(), 1);
    EXPECT_TRUE(appearance.isDark());
}

TEST_F(DesktopAppearanceTest, FollowsThePortalComingAndGoing)
{
    DesktopAppearance appearance(QDBusConnection::sessionBus(), gtkTheme("Adwaita"));
    ChangeCounter changes(appearance);
    EXPECT_FALSE(appearance.isDark());
    {
        FakePortal portal("portal", false);
        // Stored before the service name is registered, so the value is already there when the
        // appearance notices the portal and reads it.
        portal.settings().setValue("color-scheme", 1u);
        // connectToBus returns the open connection if one of that name exists, so the service name
        // is claimed on the connection called "portal".
        ASSERT_TRUE(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "portal").registerService(DesktopAppearance::portalService));
        ASSERT_TRUE(processUntil([&] { return changes.count == 1; }));
        EXPECT_TRUE(appearance.isDark());
        EXPECT_TRUE(appearance.usesPortal());
        // Losing the name is a change too: the scheme goes back from the portal's dark to the
        // light Adwaita of GTK.
        portal.releasePortalName();
        ASSERT_TRUE(processUntil([&] { return changes.count == 2; }));
    }
    EXPECT_FALSE(appearance.isDark());
    EXPECT_FALSE(appearance.usesPortal());
}

TEST_F(DesktopAppearanceTest, NothingReachesADestroyedAppearance)
{
    FakePortal portal("portal", true);
    portal.settings().setValue("color-scheme", 2u);
    // Lives outside the inner block because the observer refers to it and it is checked after the
    // appearance is gone.
    int changes = 0;
    {
        DesktopAppearance appearance(QDBusConnection::sessionBus(), gtkTheme("Adwaita"));
        auto token = appearance.changes().addObserver(Appearance::themeChangedNotification, nullptr, [&](const auto&) { ++changes; });
        portal.emitChange("color-scheme", 1u);
        ASSERT_TRUE(processUntil([&] { return changes == 1; }));
    }
    // A live appearance sees the next signal; the destroyed one must not (ASan would tell).
    DesktopAppearance witness(QDBusConnection::sessionBus(), gtkTheme("Adwaita"));
    // The witness starts from the stored scheme 1, so the 2 sent next is a real change and is
    // announced.
    ChangeCounter seen(witness);
    portal.emitChange("color-scheme", 2u);
    ASSERT_TRUE(processUntil([&] { return seen.count == 1; }));
    EXPECT_EQ(changes, 1);
}

TEST_F(DesktopAppearanceTest, WithoutPortalAChangedGtkSettingsFileIsReadAndAnnounced)
{
    // A desktop without the portal switches its theme by writing settings.ini: creating
    // it the first time, usually replacing it afterwards.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(DesktopAppearance::portalService));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    const auto write = [&](const QByteArray& text) {
        // QSaveFile writes a temporary file and renames it over the target on commit. Each write
        // therefore puts a new file at the path, and a watch bound to the old file alone would
        // miss all later ones.
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        ASSERT_TRUE(file.commit());
    };
    // The file does not exist yet at this point, so the appearance has to start light and still
    // notice its creation. The reader refers to path, which is declared earlier and so outlives
    // it.
    DesktopAppearance appearance(QDBusConnection::sessionBus(), [&] { return GtkThemeSettings::fromSettingsFile(path); },
                                 {path});
    ChangeCounter seen(appearance);
    EXPECT_FALSE(appearance.isDark());

    write("[Settings]\ngtk-theme-name=Adwaita-dark\n");
    ASSERT_TRUE(processUntil([&] { return seen.count == 1; }));
    EXPECT_TRUE(appearance.isDark());
    write("[Settings]\ngtk-theme-name=Adwaita\n");
    ASSERT_TRUE(processUntil([&] { return seen.count == 2; }));
    EXPECT_FALSE(appearance.isDark());
    // Written again unchanged: nothing to announce; then the dark preference.
    write("[Settings]\ngtk-theme-name=Adwaita\n");
    write("[Settings]\ngtk-application-prefer-dark-theme=1\n");
    // The last file names no theme, so dark can only come from the preference flag. The identical
    // write before it must not add to the count.
    ASSERT_TRUE(processUntil([&] { return seen.count == 3; }));
    EXPECT_TRUE(appearance.isDark());
    // One more pass of the event loop, so that a late extra announcement would still be counted.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(seen.count, 3);
}

TEST(GtkThemeSettingsTest, ReadsTheSettingsFile)
{
    QTemporaryDir dir;
    struct Case { QByteArray text; QString theme; bool dark; };
    // Arc-Dark shows that the ending is matched without regard to case. The preference flag makes
    // a light theme dark and may be written as 1 or true, and text without sections gives an empty
    // name and light.
    const Case cases[] = {
        {"[Settings]\ngtk-theme-name=Adwaita\n", "Adwaita", false},
        {"[Settings]\ngtk-theme-name=Arc-Dark\n", "Arc-Dark", true},
        {"[Settings]\ngtk-theme-name=Adwaita\ngtk-application-prefer-dark-theme=1\n", "Adwaita", true},
        {"[Settings]\ngtk-application-prefer-dark-theme=true\n", "", true},
        {"garbage \x01\x02 without sections", "", false},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath("settings.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        // Closing flushes the text to disk before the file is read through its path.
        file.close();
        const auto settings = GtkThemeSettings::fromSettingsFile(path);
        EXPECT_EQ(settings.themeName, c.theme);
        EXPECT_EQ(settings.isDark(), c.dark) << c.text.toStdString();
    }
    // A missing file behaves like an empty one and gives light.
    EXPECT_FALSE(GtkThemeSettings::fromSettingsFile(dir.filePath("missing.ini")).isDark());
}

TEST(AppearanceTest, InstalledAppearanceIsCurrentAndAnnouncesItsChanges)
{
    FixedAppearance fixed(false);
    ScopedAppearance scope(fixed);
    EXPECT_EQ(&Appearance::current(), &fixed);
    ChangeCounter changes(fixed);
    fixed.set(true, AccentColor{0.07, 0.39, 0.83});
    // No event loop runs in between: set notifies its observers before it returns.
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(Appearance::current().globalValue("AppleInterfaceStyle"), QVariant("Dark"));
    EXPECT_EQ(Appearance::current().globalValue("AppleAquaColorVariant"), QVariant(1));
    // A key the appearance does not back gives an empty optional, not a default value.
    EXPECT_FALSE(Appearance::current().globalValue("SomethingElse"));
}
