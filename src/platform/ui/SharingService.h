#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace platform::ui {

enum class SharingServiceName {
    ComposeMessage,
    ComposeEmail,
    PostOnFacebook,
    PostOnTwitter,
    PostOnLinkedIn,
    PostOnSinaWeibo,
    PostOnTencentWeibo,
};

class SharingService;

class SharingServiceDelegate {
public:
    virtual ~SharingServiceDelegate() = default;
    // Before the items go out: the place to set the subject.
    virtual void sharingServiceWillShareItems(SharingService& service, const QVariantList& items)
    {
        (void)service, (void)items;
    }
    virtual void sharingServiceDidShareItems(SharingService& service, const QVariantList& items)
    {
        (void)service, (void)items;
    }
    virtual void sharingServiceDidFailToShareItems(SharingService& service, const QVariantList& items, const Error& error)
    {
        (void)service, (void)items, (void)error;
    }
};

// Shares text and addresses through the desktop: e-mail as a mailto: address the mail
// program opens, a social network as its web share page in the browser. Items are
// QString or QUrl values. Sharing is done once the opener was asked; what the user then
// does in the mail program or the page is not seen.
class SharingService {
public:
    enum class Kind { Mail, WebPage };

    // The service of that name this desktop offers, through the installed provider.
    static std::optional<SharingService> named(SharingServiceName name);

    SharingService(SharingServiceName name, Kind kind, QString title, QString pageTemplate = {});

    SharingServiceName name() const { return m_name; }
    QString title() const { return m_title; }
    QString subject() const { return m_subject; }
    void setSubject(const QString& subject) { m_subject = subject; }
    SharingServiceDelegate* delegate() const { return m_delegate; }
    void setDelegate(SharingServiceDelegate* delegate) { m_delegate = delegate; }

    // The address perform() would open for `items`, or an Error.
    Result<QUrl> addressForItems(const QVariantList& items) const;
    // will-share, then the address opened; did-share, or did-fail with the Error.
    void perform(const QVariantList& items);

    // A share page template: https, with "{url}" exactly once.
    static bool isValidPageTemplate(const QString& pageTemplate);

private:
    SharingServiceName m_name;
    Kind m_kind;
    QString m_title;
    QString m_template;
    QString m_subject;
    SharingServiceDelegate* m_delegate = nullptr;
};

// Where services come from. The desktop's offers e-mail and the four web share pages
// whose templates the template source gives; a template that is not valid leaves its
// service out (logged).
class SharingServiceProvider {
public:
    virtual ~SharingServiceProvider() = default;
    virtual std::optional<SharingService> serviceNamed(SharingServiceName name) = 0;

    // Installs `provider` (not owned); nullptr restores the desktop's. Returns the previous one.
    static SharingServiceProvider* install(SharingServiceProvider* provider);
    static SharingServiceProvider& current();

    // The desktop provider's templates: the built-in ones until the application sets its
    // own source (settings that a user may override). An empty function restores them.
    using TemplateSource = std::function<QString(SharingServiceName name)>;
    static void setTemplateSource(TemplateSource source);
    static QString builtInTemplate(SharingServiceName name);
};

} // namespace platform::ui
