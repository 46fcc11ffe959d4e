/*
 * Answers whether the desktop is dark and which accent colour it uses, and announces when either
 * answer changes. The private Listener holds the state: the portal's scheme and accent, with the
 * GTK settings as a fallback for the scheme. At construction it reads the GTK settings, subscribes
 * to the portal's signal and then reads the portal if it is running. Later news comes as a portal
 * signal, a change of the portal's bus owner or a change in a watched GTK file. These go through
 * update(), which compares the answers before and after, so an event that alters neither stays
 * silent.
 */
#include "platform/services/DesktopAppearance.h"

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SystemLog.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace platform::services {

namespace {

// Bounds one blocking read. readPortal() makes two, so a portal that hangs can hold the calling
// thread for about two seconds.
constexpr int readTimeoutMs = 1000;

// Strips the quotes gsettings prints around a string. 'Adwaita-dark' plus a newline is trimmed to
// 14 characters, and mid(1, 12) leaves Adwaita-dark. A lone quote is kept, since the size test
// asks for two characters.
QString unquoted(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && (text.startsWith(u'\'') || text.startsWith(u'"')) && text.back() == text.front())
        text = text.mid(1, text.size() - 2);
    return text;
}

// A portal value may come wrapped in one or two variants.
QVariant unwrapped(QVariant value)
{
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

// The portal's values are 0 for no preference, 1 for dark and 2 for light. A larger number, or a
// value that does not convert, gives none, which isDark() and usesPortal() treat like 0: the GTK
// settings decide.
std::optional<uint> colorSchemeFrom(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (!ok || scheme > 2)
        return std::nullopt;
    return scheme;
}

// The portal's accent is a (ddd) structure; components outside 0...1 mean "none".
std::optional<AccentColor> accentFrom(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const auto argument = value.value<QDBusArgument>();
    // The signature must be checked before extraction, because the reads below expect three
    // doubles in a structure and their result is not tested for a type mismatch.
    if (argument.currentSignature() != QLatin1String("(ddd)"))
        return std::nullopt;
    AccentColor accent;
    argument.beginStructure();
    argument >> accent.red >> accent.green >> accent.blue;
    argument.endStructure();
    for (double component : {accent.red, accent.green, accent.blue}) {
        // Negated so that NaN is refused too: comparisons with NaN are false, so a plain test for
        // below 0 or above 1 would let it through.
        if (!(component >= 0.0 && component <= 1.0))
            return std::nullopt;
    }
    return accent;
}

// Runs the gsettings tool and blocks until it ends, for 500 ms at most. A missing tool, an unknown
// key or a timeout gives none, so the caller can try its next source. After a timeout the child is
// killed and waited for, so that the QProcess is not destroyed around a running process.
std::optional<QString> gsettingsValue(const QString& key)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"), {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), key});
    if (!process.waitForFinished(500) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(100);
        return std::nullopt;
    }
    return unquoted(QString::fromUtf8(process.readAllStandardOutput()));
}

} // namespace

bool GtkThemeSettings::isDark() const
{
    if (preferDark)
        return true;
    // "Adwaita:dark", "Adwaita-dark", "Yaru-dark" and the like.
    const QString name = themeName.toLower();
    // The separator is part of each test, so a name such as Darkroom stays light, while
    // Name-dark-blue counts as dark through the last one.
    return name.endsWith(QLatin1String(":dark")) || name.endsWith(QLatin1String("-dark")) || name.contains(QLatin1String("-dark-"));
}

GtkThemeSettings GtkThemeSettings::fromSettingsFile(const QString& path)
{
    GtkThemeSettings settings;
    if (!QFile::exists(path))
        return settings;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        foundation::SystemLog::write(QStringLiteral("Appearance: cannot read ") + path);
        return settings;
    }
    ini.beginGroup(QStringLiteral("Settings"));
    settings.themeName = ini.value(QStringLiteral("gtk-theme-name")).toString();
    const QString prefer = ini.value(QStringLiteral("gtk-application-prefer-dark-theme")).toString().trimmed().toLower();
    settings.preferDark = prefer == QLatin1String("1") || prefer == QLatin1String("true");
    return settings;
}

GtkThemeSettings GtkThemeSettings::fromDesktop()
{
    const QString environment = qEnvironmentVariable("GTK_THEME");
    // The variable overrides the other sources entirely; the preference stays false, so the
    // theme's name alone decides.
    if (!environment.isEmpty())
        return {environment, false};
    if (auto theme = gsettingsValue(QStringLiteral("gtk-theme"))) {
        GtkThemeSettings settings{*theme, false};
        if (auto scheme = gsettingsValue(QStringLiteral("color-scheme")))
            settings.preferDark = *scheme == QLatin1String("prefer-dark");
        return settings;
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return fromSettingsFile(config + QStringLiteral("/gtk-3.0/settings.ini"));
}

QStringList GtkThemeSettings::desktopFiles()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // A gsettings call reports no later changes, so the dconf database file is watched in its
    // place.
    return {config + QStringLiteral("/gtk-3.0/settings.ini"), config + QStringLiteral("/dconf/user")};
}

class DesktopAppearance::Listener : public QObject {
    Q_OBJECT
public:
    Listener(DesktopAppearance& owner, QDBusConnection bus, GtkReader gtk, const QStringList& gtkFiles)
        : m_owner(owner)
        , m_bus(std::move(bus))
        , m_gtkReader(std::move(gtk))
        , m_gtkFiles(gtkFiles)
    {
        m_gtk = m_gtkReader ? m_gtkReader() : GtkThemeSettings{};
        watchGtkFiles();
        if (!m_bus.isConnected())
            return;
        m_watcher = new QDBusServiceWatcher(portalService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &Listener::ownerChanged);
        // Match any sender and check it against the owner we track ourselves: Qt's own
        // owner cache for a service-filtered match can lag behind a new owner and drop signals.
        m_connected = m_bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                                    this, SLOT(settingChanged(QDBusMessage)));
        if (auto* bus = m_bus.interface()) {
            // The signal is subscribed to before the portal is read, so a change made between the
            // two steps is not lost. These first reads bypass update(): nothing is announced while
            // the owner is still being constructed.
            const auto owner = bus->serviceOwner(portalService);
            if (owner.isValid() && !owner.value().isEmpty()) {
                m_portalOwner = owner.value();
                readPortal();
            }
        }
    }

    ~Listener() override
    {
        if (m_connected)
            m_bus.disconnect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                             this, SLOT(settingChanged(QDBusMessage)));
    }

    bool isDark() const
    {
        if (m_scheme && *m_scheme != 0)
            return *m_scheme == 1;
        return m_gtk.isDark();
    }
    std::optional<AccentColor> accent() const { return m_accent; }
    bool usesPortal() const { return m_scheme && *m_scheme != 0; }

private slots:
    void settingChanged(const QDBusMessage& message)
    {
        // Anyone on the bus may emit a signal with this name; only the portal counts.
        if (m_portalOwner.isEmpty() || message.service() != m_portalOwner) {
            foundation::SystemLog::write(QStringLiteral("Appearance: ignored a setting change from ") + message.service());
            return;
        }
        const auto arguments = message.arguments();
        if (arguments.size() != 3 || arguments[0].metaType() != QMetaType::fromType<QString>()
            || arguments[1].metaType() != QMetaType::fromType<QString>())
            return;
        if (arguments[0].toString() != appearanceNamespace)
            return;
        const QString key = arguments[1].toString();
        // Another key in this namespace passes through update() without changing anything, so it
        // is not announced. A malformed value clears the stored one.
        update([&] {
            if (key == QLatin1String("color-scheme"))
                m_scheme = colorSchemeFrom(arguments[2]);
            else if (key == QLatin1String("accent-color"))
                m_accent = accentFrom(arguments[2]);
        });
    }

private:
    // Files are often replaced rather than written, so their folders are watched too.
    void watchGtkFiles()
    {
        if (m_gtkFiles.isEmpty() || !m_gtkReader)
            return;
        if (!m_fileWatcher) {
            m_fileWatcher = new QFileSystemWatcher(this);
            connect(m_fileWatcher, &QFileSystemWatcher::fileChanged, this, &Listener::gtkFilesChanged);
            connect(m_fileWatcher, &QFileSystemWatcher::directoryChanged, this, &Listener::gtkFilesChanged);
        }
        const QStringList watched = m_fileWatcher->files() + m_fileWatcher->directories();
        for (const QString& file : m_gtkFiles) {
            const QString folder = QFileInfo(file).absolutePath();
            if (QFileInfo::exists(file) && !watched.contains(file))
                m_fileWatcher->addPath(file);
            if (QFileInfo::exists(folder) && !watched.contains(folder))
                m_fileWatcher->addPath(folder);
        }
    }

    void gtkFilesChanged()
    {
        // A replaced file drops out of the watcher, so it is added again first. Reading only
        // afterwards means a write in between still raises a notice.
        watchGtkFiles();
        // The portal's own scheme, when it has one, decides; the GTK settings wait.
        update([&] { m_gtk = m_gtkReader(); });
    }

    void ownerChanged(const QString&, const QString&, const QString& newOwner)
    {
        // The old portal's values are dropped before the new owner is asked, so none survive a
        // restart that no longer offers them. Doing it all inside one update() gives at most one
        // announcement, and none when the new portal answers as the old one did.
        update([&] {
            m_portalOwner = newOwner;
            m_scheme.reset();
            m_accent.reset();
            if (!m_portalOwner.isEmpty())
                readPortal();
            else if (m_gtkReader)
                m_gtk = m_gtkReader();
        });
    }

    std::optional<QVariant> read(const QString& key)
    {
        auto call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
        call << appearanceNamespace << key;
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, readTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            // NotFound is an ordinary answer from a portal that lacks this key, so it is not
            // logged.
            if (reply.errorName() != QLatin1String("org.freedesktop.portal.Error.NotFound"))
                foundation::SystemLog::write(QStringLiteral("Appearance: portal read of ") + key + QStringLiteral(" failed: ") + reply.errorMessage());
            return std::nullopt;
        }
        return reply.arguments().front();
    }

    void readPortal()
    {
        if (auto scheme = read(QStringLiteral("color-scheme")))
            m_scheme = colorSchemeFrom(*scheme);
        if (auto accent = read(QStringLiteral("accent-color")))
            m_accent = accentFrom(*accent);
    }

    // Runs the change and announces it only if the effective answers differ. A scheme going from 0
    // to 2 while the GTK theme is light leaves isDark() false both times, so nobody is told.
    template <typename Change>
    void update(Change&& change)
    {
        const bool wasDark = isDark();
        const auto oldAccent = m_accent;
        change();
        if (wasDark == isDark() && oldAccent == m_accent)
            return;
        // The listener lives on the main thread, so its slots run there too.
        Q_ASSERT(foundation::MainQueue::isMainThread());
        m_owner.announceChange();
    }

    DesktopAppearance& m_owner;
    QDBusConnection m_bus;
    GtkReader m_gtkReader;
    QStringList m_gtkFiles;
    QFileSystemWatcher* m_fileWatcher = nullptr;
    GtkThemeSettings m_gtk;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_connected = false;
    // The portal's unique bus name, which signals carry as their sender; empty while no portal
    // runs, and then every setting change is ignored.
    QString m_portalOwner;
    std::optional<uint> m_scheme;
    std::optional<AccentColor> m_accent;
};

DesktopAppearance::DesktopAppearance(QDBusConnection bus, GtkReader gtk, const QStringList& gtkFiles)
    : m_listener(std::make_unique<Listener>(*this, std::move(bus), std::move(gtk), gtkFiles))
{
}

// Defaulted here because unique_ptr needs the complete Listener to delete it, and the header only
// declares that class.
DesktopAppearance::~DesktopAppearance() = default;

bool DesktopAppearance::isDark() const { return m_listener->isDark(); }
std::optional<AccentColor> DesktopAppearance::accentColor() const { return m_listener->accent(); }
bool DesktopAppearance::usesPortal() const { return m_listener->usesPortal(); }

} // namespace platform::services

#include "DesktopAppearance.moc"
