/*
 * Turns a list of items into one address, either a mail draft or a web share page, and has the
 * workspace open it. Services come from the current provider: the installed one, or a built-in
 * desktop provider that checks a page template before making a web service. The template source
 * and the installed provider are process-wide and read at each lookup, so a change reaches
 * services made later, while existing ones keep the template they were built with.
 */
#include "platform/ui/SharingService.h"

#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Workspace.h"

namespace platform::ui {

namespace {

const QString errorDomain = QStringLiteral("io.tessaly.Quillory.SharingService");
const QString urlPlaceholder = QStringLiteral("{url}");

// RFC 3986's unreserved characters stay, everything else is percent-encoded as UTF-8.
QString componentEncoded(const QString& text)
{
    // Percent-encoding yields ASCII only, so Latin-1 loses nothing. "a b&c" becomes "a%20b%26c",
    // which keeps an item from ending its query value early.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString itemText(const QVariant& item)
{
    // Fully encoded, because addressForItems() parses this text again in strict mode, where a bare
    // space would make it invalid.
    if (item.metaType() == QMetaType::fromType<QUrl>())
        return item.toUrl().toString(QUrl::FullyEncoded);
    return item.toString();
}

Error shareError(int code, const QString& description)
{
    return Error::make(errorDomain, code, description);
}

QString titleFor(SharingServiceName name)
{
    switch (name) {
    case SharingServiceName::ComposeMessage: return QStringLiteral("Message");
    case SharingServiceName::ComposeEmail: return QStringLiteral("Email");
    case SharingServiceName::PostOnFacebook: return QStringLiteral("Facebook");
    case SharingServiceName::PostOnTwitter: return QStringLiteral("Twitter");
    case SharingServiceName::PostOnLinkedIn: return QStringLiteral("LinkedIn");
    case SharingServiceName::PostOnSinaWeibo: return QStringLiteral("Sina Weibo");
    case SharingServiceName::PostOnTencentWeibo: return QStringLiteral("Tencent Weibo");
    }
    // Reached only by a value outside the enumerators. Without a default label the compiler can
    // warn when a new name lacks a title.
    return {};
}

SharingServiceProvider::TemplateSource& templateSource()
{
    // Built on first call, so it is ready even for code that runs during static initialisation. It
    // starts as an empty function, which selects the built-in templates.
    static SharingServiceProvider::TemplateSource source;
    return source;
}

class DesktopSharingServiceProvider final : public SharingServiceProvider {
public:
    std::optional<SharingService> serviceNamed(SharingServiceName name) override
    {
        switch (name) {
        case SharingServiceName::ComposeEmail:
            return SharingService(name, SharingService::Kind::Mail, titleFor(name));
        case SharingServiceName::PostOnFacebook:
        case SharingServiceName::PostOnTwitter:
        case SharingServiceName::PostOnLinkedIn:
        case SharingServiceName::PostOnSinaWeibo: {
            // A source that is set answers for all four networks: if its template fails the check
            // below, the service is left out, with no fallback to the built-in page.
            const QString pageTemplate = templateSource() ? templateSource()(name) : builtInTemplate(name);
            if (!SharingService::isValidPageTemplate(pageTemplate)) {
                // The two-argument arg() fills both markers in one pass, so a "%1" or "%20" inside
                // the template is logged as it stands.
                foundation::SystemLog::write(QStringLiteral("Sharing: the %1 share page “%2” is not an https address with one {url}")
                                                 .arg(titleFor(name), pageTemplate));
                return std::nullopt;
            }
            return SharingService(name, SharingService::Kind::WebPage, titleFor(name), pageTemplate);
        }
        case SharingServiceName::ComposeMessage:
        case SharingServiceName::PostOnTencentWeibo:
            return std::nullopt;
        }
        return std::nullopt;
    }
};

SharingServiceProvider* installedProvider = nullptr;

} // namespace

SharingService::SharingService(SharingServiceName name, Kind kind, QString title, QString pageTemplate)
    : m_name(name), m_kind(kind), m_title(std::move(title)), m_template(std::move(pageTemplate))
{
}

std::optional<SharingService> SharingService::named(SharingServiceName name)
{
    return SharingServiceProvider::current().serviceNamed(name);
}

bool SharingService::isValidPageTemplate(const QString& pageTemplate)
{
    if (pageTemplate.count(urlPlaceholder) != 1)
        return false;
    // Strict parsing rejects braces, so the placeholder is swapped for a letter first: "?u={url}"
    // is tested as "?u=x".
    QString probe = pageTemplate;
    probe.replace(urlPlaceholder, QStringLiteral("x"));
    const QUrl url(probe, QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

Result<QUrl> SharingService::addressForItems(const QVariantList& items) const
{
    if (m_kind == Kind::Mail) {
        // Mail takes all the items, one per line: "a" and "b" give the body "a%0Ab". An empty list
        // still gives a draft, not an error.
        QStringList lines;
        for (const QVariant& item : items)
            lines << itemText(item);
        const QString address = QStringLiteral("mailto:?subject=") + componentEncoded(m_subject) +
                                QStringLiteral("&body=") + componentEncoded(lines.join(u'\n'));
        return QUrl(address, QUrl::StrictMode);
    }
    // A share page carries one address, so the first usable item wins and the rest are ignored.
    // Plain text such as "hello" parses as a relative URL without a scheme and is skipped.
    for (const QVariant& item : items) {
        const QString text = itemText(item);
        const QUrl shared(text, QUrl::StrictMode);
        if (!shared.isValid() || shared.scheme().isEmpty())
            continue;
        QString page = m_template;
        // The address is encoded once more because it becomes a query value: its own "%20" turns
        // into "%2520", and the page gets the original back after decoding once.
        page.replace(urlPlaceholder, componentEncoded(shared.toString(QUrl::FullyEncoded)));
        const QUrl url(page, QUrl::StrictMode);
        if (url.isValid())
            return url;
    }
    return shareError(1, QStringLiteral("There is no address to share."));
}

void SharingService::perform(const QVariantList& items)
{
    if (m_delegate)
        m_delegate->sharingServiceWillShareItems(*this, items);
    // Must follow the will-share call, since a subject set there is read here.
    Result<QUrl> address = addressForItems(items);
    // A missing address and a failed opening end up in the same Status, so one branch reports
    // both. The delegate is tested again at each call because will-share may have changed it.
    Status opened = address ? foundation::Workspace::shared().openURL(address.value()) : Status(address.error());
    if (!opened) {
        if (m_delegate)
            m_delegate->sharingServiceDidFailToShareItems(*this, items, opened.error());
        return;
    }
    if (m_delegate)
        m_delegate->sharingServiceDidShareItems(*this, items);
}

SharingServiceProvider* SharingServiceProvider::install(SharingServiceProvider* provider)
{
    SharingServiceProvider* previous = installedProvider;
    // Only the pointer is kept, so the provider must live until another install() replaces it.
    installedProvider = provider;
    return previous;
}

SharingServiceProvider& SharingServiceProvider::current()
{
    static DesktopSharingServiceProvider desktop;
    return installedProvider ? *installedProvider : desktop;
}

void SharingServiceProvider::setTemplateSource(TemplateSource source)
{
    templateSource() = std::move(source);
}

QString SharingServiceProvider::builtInTemplate(SharingServiceName name)
{
    switch (name) {
    case SharingServiceName::PostOnFacebook: return QStringLiteral("https://www.facebook.com/sharer.php?u={url}");
    case SharingServiceName::PostOnTwitter: return QStringLiteral("https://twitter.com/intent/tweet?url={url}");
    case SharingServiceName::PostOnLinkedIn: return QStringLiteral("https://www.linkedin.com/sharing/share-offsite/?url={url}");
    case SharingServiceName::PostOnSinaWeibo: return QStringLiteral("https://service.weibo.com/share/share.php?url={url}");
    // Names without a share page get a string that lacks the placeholder, which
    // isValidPageTemplate() turns down.
    default: return {};
    }
}

} // namespace platform::ui
