/*
 * Asks for sharing services by name, lets them perform on a list of items, and reads the result
 * from two places: the order of the delegate's calls, and the addresses collected in the
 * workspace's openedURLs. The log sink and the template source are set through static calls and
 * outlive a test, so the fixture puts both back when a test ends.
 */
#include "platform/foundation/SystemLog.h"
#include "platform/ui/SharingService.h"

#include "support/RecordingWorkspace.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace platform::ui;
using testsupport::RecordingWorkspace;

namespace {

// All three callbacks write to one list, so a test can compare the whole sequence. The error keeps
// the last failure; clearing the calls does not clear it.
struct RecordingDelegate : SharingServiceDelegate {
    QString subjectToSet;
    QStringList calls;
    std::optional<platform::Error> error;
    void sharingServiceWillShareItems(SharingService& service, const QVariantList&) override
    {
        calls << QStringLiteral("will");
        // The subject is set from inside the callback, so the mail test passes only if the service
        // reads it after this call and before it builds the address.
        if (!subjectToSet.isEmpty())
            service.setSubject(subjectToSet);
    }
    void sharingServiceDidShareItems(SharingService&, const QVariantList&) override { calls << QStringLiteral("did"); }
    void sharingServiceDidFailToShareItems(SharingService&, const QVariantList&, const platform::Error& e) override
    {
        calls << QStringLiteral("failed");
        error = e;
    }
};

// The query of an address, its values decoded as RFC 6068 reads them.
QList<std::pair<QString, QString>> decodedQuery(const QUrl& url)
{
    QList<std::pair<QString, QString>> items;
    // The query is split while still encoded and each value decoded afterwards. So subject=a%26b
    // stays one pair with the value a&b; decoded first, it would fall apart at the ampersand.
    for (const auto& [key, value] : QUrlQuery(url.query(QUrl::FullyEncoded)).queryItems(QUrl::FullyDecoded))
        items.append({key, value});
    return items;
}

class SharingServiceTest : public ::testing::Test {
protected:
    // The sink captures the fixture, so it must not outlive it: the destructor puts the previous
    // one back while the log still exists.
    SharingServiceTest() { m_previous = platform::foundation::SystemLog::setSink([this](const QString& l) { log << l; }); }
    ~SharingServiceTest() override
    {
        platform::foundation::SystemLog::setSink(m_previous);
        // The template test installs a source that holds references to its own locals, which are
        // gone by now. The empty source replaces it before the next test asks for a service.
        SharingServiceProvider::setTemplateSource({});
    }
    RecordingWorkspace workspace;
    QStringList log;

private:
    platform::foundation::SystemLog::Sink m_previous;
};

} // namespace

TEST_F(SharingServiceTest, TheDesktopOffersMailAndFourSharePages)
{
    struct Case { SharingServiceName name; bool offered; };
    for (const Case& c : {Case{SharingServiceName::ComposeMessage, false}, Case{SharingServiceName::ComposeEmail, true},
                          Case{SharingServiceName::PostOnFacebook, true}, Case{SharingServiceName::PostOnTwitter, true},
                          Case{SharingServiceName::PostOnLinkedIn, true}, Case{SharingServiceName::PostOnSinaWeibo, true},
                          Case{SharingServiceName::PostOnTencentWeibo, false}})
        EXPECT_EQ(SharingService::named(c.name).has_value(), c.offered) << int(c.name);
    // The two services not offered here are left out silently, whereas a refused template is
    // logged.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(SharingServiceTest, ATemplateThatIsNotHttpsWithOnePlaceholderLeavesItsServiceOut)
{
    struct Case { const char* pageTemplate; bool offered; };
    // Only the first case meets both conditions. The others break the scheme, the number of
    // placeholders (two or none), or both, as the empty string does.
    for (const Case& c : {Case{"https://share.example/?u={url}", true}, Case{"http://share.example/?u={url}", false},
                          Case{"https://share.example/?u={url}&v={url}", false}, Case{"https://share.example/", false},
                          Case{"javascript:{url}", false}, Case{"", false}}) {
        // Cleared for each case, so that the count below belongs to this template alone: one line
        // when it is refused, none when it is accepted.
        log.clear();
        SharingServiceProvider::setTemplateSource([&](SharingServiceName) { return QString::fromUtf8(c.pageTemplate); });
        EXPECT_EQ(SharingService::named(SharingServiceName::PostOnTwitter).has_value(), c.offered) << c.pageTemplate;
        EXPECT_EQ(log.size(), c.offered ? 0 : 1) << c.pageTemplate;
    }
}

TEST_F(SharingServiceTest, MailCarriesTheSubjectAndTheItemsAsEncodedValues)
{
    auto mail = SharingService::named(SharingServiceName::ComposeEmail);
    ASSERT_TRUE(mail);
    RecordingDelegate delegate;
    // Unescaped, the ampersand would end the subject and add a cc field, giving three pairs
    // instead of the two expected below.
    delegate.subjectToSet = QStringLiteral("Quillory for Linux &cc=x@y");
    mail->setDelegate(&delegate);
    const QUrl shared(QStringLiteral("https://www.tessaly.io/quillory/?a=1&b=2"));
    mail->perform({QStringLiteral("Try this = good"), shared});

    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("will"), QStringLiteral("did")}));
    ASSERT_EQ(workspace.openedURLs.size(), 1);
    const QUrl url = workspace.openedURLs[0];
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    const auto query = decodedQuery(url);
    ASSERT_EQ(query.size(), 2) << url.toString().toStdString();
    EXPECT_EQ(query[0], std::pair(QStringLiteral("subject"), QStringLiteral("Quillory for Linux &cc=x@y")));
    EXPECT_EQ(query[1], std::pair(QStringLiteral("body"), QStringLiteral("Try this = good\nhttps://www.tessaly.io/quillory/?a=1&b=2")));
    // A mailto reader takes a plus sign literally. None of the inputs contains one, so a plus here
    // could only come from a blank.
    EXPECT_FALSE(url.toString(QUrl::FullyEncoded).contains(u'+')) << "blanks are %20";
}

TEST_F(SharingServiceTest, ASharePageGetsTheAddressAsOneValue)
{
    auto twitter = SharingService::named(SharingServiceName::PostOnTwitter);
    ASSERT_TRUE(twitter);
    const QUrl shared(QStringLiteral("https://www.tessaly.io/quillory/?a=1&b=2#top"));
    // The text comes first to show that it is passed over and the address behind it is used.
    twitter->perform({QStringLiteral("not an address"), shared});
    ASSERT_EQ(workspace.openedURLs.size(), 1);
    const QUrl url = workspace.openedURLs[0];
    EXPECT_EQ(url.host(), QStringLiteral("twitter.com"));
    EXPECT_EQ(url.path(), QStringLiteral("/intent/tweet"));
    const auto query = decodedQuery(url);
    ASSERT_EQ(query.size(), 1);
    EXPECT_EQ(query[0].first, QStringLiteral("url"));
    EXPECT_EQ(QUrl(query[0].second), shared);
    // The shared address ends in #top. Left unescaped, that would become the fragment of the share
    // page's own address and be missing from the value.
    EXPECT_TRUE(url.fragment().isEmpty());
}

TEST_F(SharingServiceTest, AFailureReachesTheDelegateWithItsError)
{
    auto facebook = SharingService::named(SharingServiceName::PostOnFacebook);
    ASSERT_TRUE(facebook);
    RecordingDelegate delegate;
    facebook->setDelegate(&delegate);
    // With no address among the items the failure still comes after the will call, and nothing is
    // opened.
    facebook->perform({QStringLiteral("no address here")});
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("will"), QStringLiteral("failed")}));
    EXPECT_TRUE(workspace.openedURLs.isEmpty());

    delegate.calls.clear();
    // Now the items are fine and the opening itself fails. The delegate still holds the error of
    // the first attempt, so code 7 shows that the workspace's error was passed on and replaced it.
    workspace.failure = platform::Error::make(QStringLiteral("test"), 7, QStringLiteral("no opener"));
    facebook->perform({QUrl(QStringLiteral("https://www.tessaly.io/"))});
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("will"), QStringLiteral("failed")}));
    ASSERT_TRUE(delegate.error);
    EXPECT_EQ(delegate.error->code, 7);
}
