/*
 * Drives the settings view through its check boxes, buttons and posted store notifications, and
 * checks what comes out: box state, drawn marks, stored defaults, opened addresses, alerts and
 * printed lines. A test first writes the defaults it needs, then calls open(), which builds a new
 * controller over the fixture's defaults and settings object. Events then arrive as clicks or as
 * posts to the fixture's notification centre, and time moves when the manual clock is advanced.
 * The fixture's recorders live as long as one test, so loops over cases clear them between rows.
 */
#include "SettingsFixture.h"

#include "core/QuilloryInfo.h"
#include "settings/FeedbackViewController.h"
#include "model/RemindersAccess.h"
#include "model/StoreNotifications.h"
#include "platform/foundation/Bundle.h"
#include "support/ScriptedAlerts.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace quillory;
using quillory::test::ScriptedAlerts;
using quillory::test::SettingsTest;
using platform::graphics::Rect;
namespace ui = platform::ui;

namespace {

// A view's frame in the content view (y-up).
Rect inRoot(QLRSettingsViewController& controller, ui::View& view)
{
    // Puts rectangles from different parents into one coordinate space so they can be compared.
    // With y pointing up, maxY is the top edge, and a gap between stacked views is the upper one's
    // minY less the lower one's maxY.
    return view.convertRectToView(view.bounds(), &controller.view());
}

void click(QLRCheckBoxButton& box) { box.activate(); }

// Splits the query while it is still percent-encoded and decodes each item afterwards, so an
// encoded & inside a value does not start a new item. The result is a list, which keeps order and
// repeated keys, so callers can check position and count.
QList<std::pair<QString, QString>> decodedQuery(const QUrl& url)
{
    QList<std::pair<QString, QString>> items;
    for (const auto& [key, value] : QUrlQuery(url.query(QUrl::FullyEncoded)).queryItems(QUrl::FullyDecoded))
        items.append({key, value});
    return items;
}

} // namespace

TEST_F(SettingsTest, TheBoxesStartFromTheStoredSettings)
{
    // An empty optional means the key is left out of the defaults, which is a different start from
    // a stored false.
    struct Case {
        std::optional<QString> storage;
        std::optional<bool> login;
        std::optional<bool> countdown;
        bool reminders;
    };
    // The stored name is matched exactly: "Reminders" ticks the sync box, while "reminders" in
    // lower case and an unknown name leave it unticked, as does a missing key.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, false},
        {QStringLiteral("Reminders"), true, true, true},
        {QStringLiteral("LocalCoreData"), false, false, false},
        {QStringLiteral("reminders"), true, false, false},
        {QStringLiteral("Something else"), false, true, false},
    };
    for (const Case& c : cases) {
        // Wipes the previous row's values, so that a key the row leaves out is really absent. The
        // settings object from the first pass is kept, as resetSettings() is not called; open()
        // renews just the controller.
        defaults->removePersistentDomain();
        if (c.storage)
            defaults->setString(DefaultsManager::ModelStorageType(), *c.storage);
        if (c.login)
            defaults->setBool(DefaultsManager::OpenAtLogin(), *c.login);
        if (c.countdown)
            defaults->setBool(DefaultsManager::ShowCountdownInMenuBar(), *c.countdown);
        QLRSettingsViewController& view = open();
        const std::string name = c.storage.value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_EQ(view.syncWithRemindersLabelCheckBox().isChecked(), c.reminders) << name;
        // The two boxes differ here: the sync box waits for the store's answer before it shows a
        // tick, while the login box has this flag set.
        EXPECT_FALSE(view.syncWithRemindersLabelCheckBox().checkRegardlessWhetherSuccessfulOrNot());
        EXPECT_FALSE(view.syncWithRemindersLabelCheckBox().crossMode());
        EXPECT_EQ(view.openAtLoginCheckBox().isChecked(), c.login.value_or(false)) << name;
        EXPECT_EQ(view.countdownInMenuBarCheckBox().isChecked(), c.countdown.value_or(false)) << name;
        EXPECT_TRUE(view.openAtLoginCheckBox().checkRegardlessWhetherSuccessfulOrNot());
    }
}

TEST_F(SettingsTest, TheWindowIsFixedAndTheContentLaidOutAsItsRulesSay)
{
    QLRSettingsViewController& view = open();
    ui::Window& window = *controller->window();
    EXPECT_EQ(window.frame().width(), 398);
    EXPECT_EQ(window.title(), QStringLiteral("Preferences"));
    EXPECT_EQ(window.styleMask(), ui::WindowStyle::titled | ui::WindowStyle::closable | ui::WindowStyle::fullSizeContentView);
    // The height is not pinned to a number, because it follows from the content; the checks below
    // measure from it instead. The content view fills the whole window height, so distances from
    // the top start at the window's own upper edge.
    const double height = window.frame().height();
    ASSERT_GT(height, 200);
    EXPECT_EQ(view.view().frame(), Rect(0, 0, 398, height));

    ASSERT_NE(view.appIcon(), nullptr);
    ASSERT_FALSE(view.appIcon()->image().isNull()) << "the bundled artwork";
    const Rect icon = inRoot(view, *view.appIcon());
    EXPECT_EQ(icon.size, platform::graphics::Size(100, 100));
    const Rect top = inRoot(view, view.topStackView());
    EXPECT_DOUBLE_EQ(height - top.maxY(), 34) << "34 points from the content's top";
    // Half of the window's width of 398.
    EXPECT_DOUBLE_EQ(top.midX(), 199) << "centred";
    const Rect name = inRoot(view, view.appNameLabel());
    EXPECT_GT(name.x(), icon.maxX()) << "the name beside the icon";
    EXPECT_DOUBLE_EQ(name.x() - icon.maxX(), 8) << "the row's spacing";
    const Rect version = inRoot(view, view.versionNumberLabel());
    // The version's top edge meets the name's bottom edge, with no gap between them.
    EXPECT_DOUBLE_EQ(version.maxY(), name.minY()) << "the version right under the name";
    EXPECT_DOUBLE_EQ(version.x(), name.x());

    const Rect settings = inRoot(view, view.settingsStackView());
    EXPECT_DOUBLE_EQ(top.minY() - settings.maxY(), 10);
    EXPECT_DOUBLE_EQ(settings.x(), 0);
    EXPECT_DOUBLE_EQ(settings.width(), 398);
    const Rect heading = inRoot(view, view.preferencesLabel());
    EXPECT_DOUBLE_EQ(heading.midX(), 199) << "the heading centred";
    const Rect login = inRoot(view, view.openAtLoginCheckBox());
    const Rect sync = inRoot(view, view.syncWithRemindersLabelCheckBox());
    const Rect countdown = inRoot(view, view.countdownInMenuBarCheckBox());
    EXPECT_DOUBLE_EQ(heading.minY() - login.maxY(), 5);
    EXPECT_DOUBLE_EQ(login.minY() - sync.maxY(), 3);
    EXPECT_DOUBLE_EQ(sync.minY() - countdown.maxY(), 3);
    EXPECT_DOUBLE_EQ(login.x(), sync.x()) << "the boxes share a leading edge";
    EXPECT_DOUBLE_EQ(login.x(), countdown.x());

    const Rect band = inRoot(view, view.bottomView());
    EXPECT_EQ(band.x(), 0);
    EXPECT_EQ(band.y(), 0);
    EXPECT_EQ(band.width(), 398);
    // The feedback page between the check boxes and the band, 15 points from each.
    const Rect page = inRoot(view, view.feedbackViewController().view());
    // The page hangs between its two neighbours: its top is 15 below the check boxes' lower edge,
    // and its bottom is 15 above the band's upper edge. Changing the page's height therefore
    // changes the window's height, not these gaps.
    EXPECT_DOUBLE_EQ(settings.minY() - page.maxY(), 15);
    EXPECT_DOUBLE_EQ(page.minY() - band.maxY(), 15);
    EXPECT_DOUBLE_EQ(page.midX(), 199) << "the page centred";
    EXPECT_EQ(view.feedbackViewController().parentViewController(), &view);
    const Rect links = inRoot(view, view.bottomLinksStackView());
    EXPECT_DOUBLE_EQ(band.maxY() - links.maxY(), 14);
    EXPECT_DOUBLE_EQ(links.minY() - band.minY(), 15);
    EXPECT_DOUBLE_EQ(links.midX(), 199);
    const Rect website = inRoot(view, view.websiteButton());
    const Rect twitter = inRoot(view, view.twitterButton());
    const Rect email = inRoot(view, view.emailButton());
    EXPECT_GT(website.minY(), twitter.maxY());
    EXPECT_GT(twitter.minY(), email.maxY());
    // Built from the current handle and not a literal, since the handle can come from the
    // defaults.
    EXPECT_EQ(view.twitterButton().title(), QStringLiteral("Follow @") + QuilloryIntrovert::socialHandle());

    // Looked up by identifier, as the desktop test does.
    EXPECT_EQ(view.view().findViewByAccessibilityIdentifier(QStringLiteral("openAtLoginCheckBox")), &view.openAtLoginCheckBox());
    EXPECT_EQ(view.view().findViewByAccessibilityIdentifier(QStringLiteral("emailButton")), &view.emailButton());
}

TEST_F(SettingsTest, ALongVersionIsClippedToTheNamesWidthAndAMissingIconLeavesTheRest)
{
    // The bundle information is replaced before open(), so the view is built with the long version
    // already in place. Starting from a copy of main() keeps the other fields as they were, and
    // setMain hands back the old value for restoring.
    const auto previous = platform::foundation::Bundle::setMain([] {
        auto info = platform::foundation::Bundle::main();
        info.shortVersion = QStringLiteral("2026.12.31-a-very-long-prerelease-name");
        info.buildNumber = QStringLiteral("123456789");
        return info;
    }());
    QLRSettingsViewController& view = open();
    const Rect name = inRoot(view, view.appNameLabel());
    const Rect version = inRoot(view, view.versionNumberLabel());
    // The label takes the name's width rather than its own longer text width, which is why the
    // text has to be clipped.
    EXPECT_DOUBLE_EQ(version.width(), name.width());
    EXPECT_TRUE(view.versionNumberLabel().isTextClipped());
    // The main bundle is shared beyond this fixture, so it has to be put back. The checks above
    // are EXPECT and not ASSERT, so a failing one still lets the test reach this line.
    platform::foundation::Bundle::setMain(previous);

    QLRSettingsViewController::Environment environment;
    environment.defaults = defaults.get();
    environment.settings = &settings();
    // This controller has no window to size it, so its frame is set and its layout run by hand.
    // The image is removed before that layout.
    QLRSettingsViewController bare(environment);
    bare.appIcon()->setImage({});
    bare.view().setFrame(Rect(0, 0, 398, 300));
    bare.view().layoutSubtreeIfNeeded();
    // With an image the icon measures 100 by 100; without one, no constraint of that size may
    // remain on it. The top row still has to sit 34 points below the upper edge, here at 266.
    for (const auto& constraint : bare.appIcon()->constraints())
        EXPECT_NE(constraint->constant(), 100) << constraint->description().toStdString();
    EXPECT_DOUBLE_EQ(inRoot(bare, bare.topStackView()).maxY(), 300 - 34);
}

// The Reminders box in each of its four states meets each event.
TEST_F(SettingsTest, TheRemindersBoxFollowsTheStoresAnswers)
{
    // A state is a pair of flags on the box. Off is unchecked and On is checked, both without
    // cross mode; Refused is checked in cross mode, and OffCrossMode is unchecked in cross mode.
    // Setup and the final checks below both use this mapping.
    enum class State { Off, On, Refused, OffCrossMode };
    enum class Event { Click, Success, Refusal };
    struct Case {
        State from;
        Event event;
        State to;
        // The storage a click must request. Rows for store events leave it empty, so it may be
        // read for clicks only.
        std::optional<ModelStorage> asked;
        int alerts;
    };
    // A click never ticks the box by itself. From Off it asks for Reminders and the box stays Off
    // until a success arrives; from On it unticks at once and asks for LocalCoreData. In cross
    // mode a click goes to or stays in OffCrossMode, and it takes a success to leave cross mode.
    const Case cases[] = {
        {State::Off, Event::Click, State::Off, ModelStorage::Reminders, 0},
        {State::Off, Event::Success, State::On, std::nullopt, 0},
        {State::Off, Event::Refusal, State::Refused, std::nullopt, 1},
        {State::On, Event::Click, State::Off, ModelStorage::LocalCoreData, 0},
        {State::On, Event::Refusal, State::OffCrossMode, std::nullopt, 1},
        {State::Refused, Event::Click, State::OffCrossMode, ModelStorage::LocalCoreData, 0},
        {State::Refused, Event::Success, State::On, std::nullopt, 0},
        {State::OffCrossMode, Event::Click, State::OffCrossMode, ModelStorage::Reminders, 0},
        {State::OffCrossMode, Event::Refusal, State::Refused, std::nullopt, 1},
        {State::OffCrossMode, Event::Success, State::On, std::nullopt, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        // As the store left it: Reminders stored before a success, the fallback's Core Data before a refusal.
        defaults->setString(DefaultsManager::ModelStorageType(), QStringLiteral("Reminders"));
        // The settings object reads the defaults when it is made, so the old one has to go after
        // the write above and before open() builds the next.
        resetSettings();
        ScriptedAlerts alerts;
        QLRSettingsViewController& view = open();
        QLRCheckBoxButton& box = view.syncWithRemindersLabelCheckBox();
        // Forces the starting state straight onto the box, whatever open() derived from the stored
        // value. The clock is then run on for a second, so the event meets a box that has come to
        // rest.
        box.setCrossMode(c.from == State::Refused || c.from == State::OffCrossMode);
        box.setIsChecked(c.from == State::On || c.from == State::Refused);
        clock.advance(1.0);
        // Drops whatever was requested during setup, so that the count checked after a click
        // belongs to that click.
        settings().requested.clear();
        // The answer has to be queued before the event that brings up the alert.
        if (c.alerts)
            alerts.choose(QStringLiteral("Cancel"));

        switch (c.event) {
        case Event::Click: click(box); break;
        case Event::Success: nc.post(StoreNotifications::remindersSuccessfulLoading); break;
        case Event::Refusal: nc.post(StoreNotifications::remindersUnsuccessful); break;
        }
        clock.advance(1.0);

        const bool cross = c.to == State::Refused || c.to == State::OffCrossMode;
        const bool checked = c.to == State::On || c.to == State::Refused;
        EXPECT_EQ(box.crossMode(), cross);
        EXPECT_EQ(box.isChecked(), checked);
        // The settings object itself answers the store's notifications; only a click is the view's request.
        if (c.event == Event::Click) {
            // Stops before back() is called on an empty vector, should the click have requested
            // nothing.
            ASSERT_EQ(settings().requested.size(), 1u);
            EXPECT_EQ(settings().requested.back(), *c.asked);
        }
        EXPECT_EQ(int(alerts.shown().size()), c.alerts);
        // Marks as drawn: a tick only when On, a cross only when Refused.
        EXPECT_DOUBLE_EQ(box.checkMarkLayer().strokeEnd(), c.to == State::On ? 1.0 : 0.26);
        EXPECT_DOUBLE_EQ(box.crossMarkLayer().opacity(), c.to == State::Refused ? 1.0 : 0.0);
        if (c.alerts) {
            EXPECT_EQ(alerts.shown()[0].accessibilityIdentifier, QStringLiteral("PermissionInformationWindow"));
            EXPECT_EQ(alerts.shown()[0].messageText, QStringLiteral("Quillory does not have permission to access Reminders."));
        }
        // The controller goes before this row's scripted alerts do, so it cannot raise one after
        // they are gone.
        controller.reset();
    }
    // The counter is not cleared between rows, so this covers all three refusals in the table.
    EXPECT_EQ(accessPrompts, 0) << "Cancel opens nothing";
}

// A success ticks the box only if Reminders is the stored type; the notification alone is not
// enough. The table above stores Reminders ahead of each row for that reason.
TEST_F(SettingsTest, ASuccessWhileTheOtherStoreIsStoredChangesNothing)
{
    defaults->setString(DefaultsManager::ModelStorageType(), QStringLiteral("LocalCoreData"));
    QLRSettingsViewController& view = open();
    nc.post(StoreNotifications::remindersSuccessfulLoading);
    EXPECT_FALSE(view.syncWithRemindersLabelCheckBox().isChecked());
}

TEST_F(SettingsTest, TheAlertsFirstButtonAsksForAccessAgain)
{
    ScriptedAlerts alerts;
    QLRSettingsViewController& view = open();
    alerts.answer(ui::Alert::FirstButtonReturn);
    nc.post(StoreNotifications::remindersUnsuccessful);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].buttons.size(), 2);
    EXPECT_EQ(alerts.shown()[0].buttons[1], QStringLiteral("Cancel"));
    EXPECT_EQ(accessPrompts, 1);
    // The fixture's prompt answer starts out as a success, and a success prints nothing.
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(view.syncWithRemindersLabelCheckBox().crossMode());

    // The prompt cannot be shown: its Error's description is printed.
    accessPromptAnswer = platform::Error::make(QStringLiteral("test"), 3, QStringLiteral("No prompt today."));
    // The box is already in its refused state by now, and a further refusal still brings up the
    // alert. The prompt count runs on from the first round, hence 2 below.
    alerts.answer(ui::Alert::FirstButtonReturn);
    nc.post(StoreNotifications::remindersUnsuccessful);
    EXPECT_EQ(accessPrompts, 2);
    EXPECT_EQ(out, QStringList{QStringLiteral("No prompt today.")});
}

// A real settings object answers the switch first, so the granted box reads "Reminders".
TEST_F(SettingsTest, AGrantedSwitchTicksTheBoxThroughTheRealSettings)
{
    QLRSettingsViewController& view = open();
    click(view.syncWithRemindersLabelCheckBox());
    EXPECT_FALSE(view.syncWithRemindersLabelCheckBox().isChecked()) << "unchecked until the store answers";
    // The setting changes on the click, ahead of the tick, so for a while the two disagree:
    // Reminders is requested but the box is still unticked.
    EXPECT_EQ(settings().modelStorage(), ModelStorage::Reminders);
    nc.post(StoreNotifications::remindersSuccessfulLoading);
    EXPECT_EQ(defaults->stringForKey(DefaultsManager::ModelStorageType()), QStringLiteral("Reminders"));
    EXPECT_TRUE(view.syncWithRemindersLabelCheckBox().isChecked());
}

TEST_F(SettingsTest, TheCountdownBoxSetsTheSetting)
{
    QLRSettingsViewController& view = open();
    int posted = 0;
    auto token = nc.addObserver(QuillorySettings::updatedCountdownInMenubarSettingNotification(), nullptr,
                                [&](const auto&) { ++posted; });
    click(view.countdownInMenuBarCheckBox());
    EXPECT_TRUE(settings().showCountdownInMenubar());
    EXPECT_TRUE(defaults->boolForKey(DefaultsManager::ShowCountdownInMenuBar()));
    click(view.countdownInMenuBarCheckBox());
    EXPECT_FALSE(defaults->boolForKey(DefaultsManager::ShowCountdownInMenuBar()));
    EXPECT_EQ(posted, 2);
    // The handlers accept any button as sender but act only on a check box. With a plain button
    // neither the countdown notification nor the login call may follow, so the count stays at the
    // two real clicks.
    ui::Button notABox;
    view.toggleCountdownInMenuBar(notABox);
    view.toggleOpenAtLogin(notABox);
    EXPECT_EQ(posted, 2);
    EXPECT_TRUE(loginCalls.empty());
}

// The setting is written before the call; a failed call puts box and setting back.
TEST_F(SettingsTest, TheLoginBoxFollowsTheLoginItemsAnswer)
{
    struct Case { bool from; bool answer; };
    for (const Case& c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
        // Numbers the rows 0 to 3 in failure output; from true with a refusing answer gives 2.
        SCOPED_TRACE(int(c.from) * 2 + int(c.answer));
        defaults->setBool(DefaultsManager::OpenAtLogin(), c.from);
        loginAnswer = c.answer;
        loginCalls.clear();
        log.clear();
        QLRSettingsViewController& view = open();
        click(view.openAtLoginCheckBox());
        ASSERT_EQ(loginCalls.size(), 1u);
        EXPECT_EQ(loginCalls[0].identifier, QStringLiteral("io.tessaly.Quillory-Helper"));
        EXPECT_EQ(loginCalls[0].on, !c.from);
        // The fixture reads the stored value inside the login call itself, which is the one moment
        // that shows the order. With from false and answer false, the setting is false, then true
        // during the call, then false again.
        EXPECT_EQ(loginCalls[0].storedAtCall, !c.from) << "written before the call";
        const bool expected = c.answer ? !c.from : c.from;
        EXPECT_EQ(view.openAtLoginCheckBox().isChecked(), expected);
        EXPECT_EQ(defaults->boolForKey(DefaultsManager::OpenAtLogin()), expected);
        ASSERT_EQ(log.size(), 2);
        // The first line names the state being asked for, not the one the box started from, and it
        // stays true. even when the call then fails.
        EXPECT_EQ(log[0], QStringLiteral("Open at Login: ") + (c.from ? "false." : "true."));
        EXPECT_TRUE(log[1].startsWith(QStringLiteral("Login Item for io.tessaly.Quillory-Helper")));
        // Neither ending is a suffix of the other, so the pair of checks pins down exactly one
        // outcome.
        EXPECT_EQ(log[1].endsWith(QStringLiteral(" was *not* successful")), !c.answer);
        EXPECT_EQ(log[1].endsWith(QStringLiteral(" was successful")), c.answer);
    }
}

TEST_F(SettingsTest, TheLinksOpenTheirSettingsAddresses)
{
    // Both values are stored before open(), since the button's title already shows the handle. The
    // trailing slash matters: the website button opens the address without it, and joined paths
    // must not end up with two.
    defaults->setString(DefaultsManager::SupportSiteURL(), QStringLiteral("https://maker.example/"));
    defaults->setString(DefaultsManager::SocialHandle(), QStringLiteral("QuilloryTest"));
    QLRSettingsViewController& view = open();
    struct Case { std::function<void()> press; QString address; };
    const Case cases[] = {
        {[&] { view.websiteButton().performClick(); }, QStringLiteral("https://maker.example")},
        {[&] { view.twitterButton().performClick(); }, QStringLiteral("https://twitter.com/QuilloryTest")},
        {[&] { view.visitSupportPage(view.websiteButton()); }, QStringLiteral("https://maker.example/quillory/faq")},
        {[] { QuilloryIntrovert::openStorePage(); }, QStringLiteral("https://www.tessaly.io/quillory/")},
    };
    for (const Case& c : cases) {
        workspace.openedURLs.clear();
        c.press();
        ASSERT_EQ(workspace.openedURLs.size(), 1) << c.address.toStdString();
        EXPECT_EQ(workspace.openedURLs[0].toString(QUrl::FullyEncoded), c.address);
    }
    EXPECT_EQ(view.twitterButton().title(), QStringLiteral("Follow @QuilloryTest"));
    EXPECT_EQ(QuilloryIntrovert::productHomePageURL(), QStringLiteral("https://maker.example/quillory/"));
    EXPECT_EQ(QuilloryIntrovert::productHomePageURL(), QuilloryIntrovert::productHomePageURL());
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(SettingsTest, AnAddressWithoutAUrlOnlyPrintsItsLine)
{
    // An empty string, and a lone high surrogate followed by a letter, which is not valid UTF-16
    // and so cannot become a URL.
    for (const QString& address : {QString(), QString(QChar(0xD800)) + QStringLiteral("x")}) {
        out.clear();
        QuilloryIntrovert::openURL(address);
        // The line ends in a space after the address, so an empty address leaves two spaces at the
        // end.
        EXPECT_EQ(out, QStringList{QStringLiteral("openURL Not valid URL: ") + address + u' '});
    }
    EXPECT_TRUE(workspace.openedURLs.isEmpty());
    // A sloppy address is mended rather than refused: the space becomes %20 and the stray percent
    // sign %25.
    QuilloryIntrovert::openURL(QStringLiteral("https://example.org/a b?c=100%"));
    ASSERT_EQ(workspace.openedURLs.size(), 1);
    EXPECT_EQ(workspace.openedURLs[0].toString(QUrl::FullyEncoded), QStringLiteral("https://example.org/a%20b?c=100%25"));
}

TEST_F(SettingsTest, TheSupportMailCarriesNameVersionAndSystemAsItsOnlyFields)
{
    EXPECT_EQ(QuilloryInfo::appName(), QStringLiteral("Quillory for Linux"));
    QLRSettingsViewController& view = open();
    view.emailButton().performClick();
    ASSERT_EQ(workspace.openedURLs.size(), 1);
    const QUrl mail = workspace.openedURLs[0];
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("support@tessaly.io"));
    auto query = decodedQuery(mail);
    ASSERT_EQ(query.size(), 2);
    EXPECT_EQ(query[0], std::pair(QStringLiteral("subject"), QStringLiteral("Quillory for Linux")));
    // The body opens with two line breaks, then gives name, version and system on a line each. The
    // version text must match QuilloryInfo exactly.
    EXPECT_EQ(query[1].second, QStringLiteral("\n\nQuillory for Linux\n") + QuilloryInfo::versionString() + u'\n' +
                                   platform::foundation::Bundle::operatingSystemName());
    // Mail programs need not read a plus sign in a mailto address as a space, so spaces have to be
    // written as %20.
    EXPECT_FALSE(mail.toString(QUrl::FullyEncoded).contains(u'+'));

    // The version text here holds a space, an ampersand and an equals sign. Left unescaped, the
    // ampersand would end the body early and add a third item named cc; escaped, the count stays
    // at 2 and the text comes back whole. Strict mode keeps QUrl from repairing the address first.
    const QUrl hostile(QuilloryIntrovert::feedbackMailAddress(QStringLiteral("1 &cc=x@y")), QUrl::StrictMode);
    query = decodedQuery(hostile);
    ASSERT_EQ(query.size(), 2) << hostile.toString().toStdString();
    EXPECT_EQ(query[0].first, QStringLiteral("subject"));
    EXPECT_EQ(query[1].first, QStringLiteral("body"));
    EXPECT_TRUE(query[1].second.endsWith(QStringLiteral("\n1 &cc=x@y")));
}

// Without a stand-in, the alert's first button shows the reminders access prompt, and
// an "Allow" there is remembered.
TEST_F(SettingsTest, TheFirstButtonShowsTheRemindersAccessPrompt)
{
    // Removes the function the fixture's constructor installed, so the built-in prompt runs and
    // accessPrompts no longer counts.
    QuilloryIntrovert::setAccessPrompt({});
    ScriptedAlerts alerts;
    open();
    // Two answers are queued in the order the windows appear: the first for the permission alert,
    // the second for the prompt that its first button opens.
    alerts.answer(ui::Alert::FirstButtonReturn);
    alerts.choose(QStringLiteral("Allow"));
    nc.post(StoreNotifications::remindersUnsuccessful);
    clock.advance(0.1);
    ASSERT_EQ(alerts.shown().size(), 2u);
    EXPECT_EQ(alerts.shown()[1].accessibilityIdentifier, QStringLiteral("RemindersAccessPrompt"));
    EXPECT_EQ(RemindersAccess::rememberedAnswer(), RemindersAccess::Answer::Granted);
    EXPECT_TRUE(out.isEmpty());
    // The remembered answer is reached through static calls and not through the fixture, so it is
    // set back to Unanswered here to keep this grant from reaching another test.
    ASSERT_TRUE(RemindersAccess::remember(RemindersAccess::Answer::Unanswered).ok());
}
