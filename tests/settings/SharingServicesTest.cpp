/*
 * Checks which sharing services the list offers, in what order, and that callers get independent
 * lists. A SubsetProvider installs itself as the provider that sharingServices() asks, answers for
 * a chosen set, and puts the former provider back when it goes out of scope. The last test
 * installs none, so it relies on that restoring.
 */
#include "settings/QLRQuillorySharingService.h"

#include <gtest/gtest.h>

#include <set>

using namespace quillory;
using platform::ui::SharingService;
using platform::ui::SharingServiceName;
using platform::ui::SharingServiceProvider;

namespace {

// Offers only the services named, counting the questions.
class SubsetProvider : public SharingServiceProvider {
public:
    // m_offered is declared before m_previous, so the set is filled before install() makes this
    // object reachable.
    explicit SubsetProvider(std::set<SharingServiceName> offered) : m_offered(std::move(offered)), m_previous(install(this)) {}
    ~SubsetProvider() override { install(m_previous); }
    std::optional<SharingService> serviceNamed(SharingServiceName name) override
    {
        asked.push_back(name);
        if (!m_offered.count(name))
            return std::nullopt;
        return SharingService(name, SharingService::Kind::Mail, QString::number(int(name)));
    }
    std::vector<SharingServiceName> asked;

private:
    std::set<SharingServiceName> m_offered;
    SharingServiceProvider* m_previous;
};

std::vector<SharingServiceName> names(const std::vector<SharingService>& services)
{
    std::vector<SharingServiceName> out;
    for (const auto& service : services)
        out.push_back(service.name());
    return out;
}

} // namespace

TEST(SharingServicesTest, OffersWhatTheDesktopHasInTheFixedOrder)
{
    using N = SharingServiceName;
    struct Case { std::set<N> offered; std::vector<N> expected; };
    const Case cases[] = {
        {{N::ComposeMessage, N::ComposeEmail, N::PostOnTwitter}, {N::ComposeMessage, N::ComposeEmail, N::PostOnTwitter}},
        {{N::PostOnTencentWeibo, N::ComposeMessage}, {N::ComposeMessage, N::PostOnTencentWeibo}},
        {{}, {}},
        {{N::ComposeMessage, N::ComposeEmail, N::PostOnFacebook, N::PostOnTwitter, N::PostOnLinkedIn, N::PostOnSinaWeibo,
          N::PostOnTencentWeibo},
         {N::ComposeMessage, N::ComposeEmail, N::PostOnFacebook, N::PostOnTwitter, N::PostOnLinkedIn, N::PostOnSinaWeibo,
          N::PostOnTencentWeibo}},
    };
    for (const Case& c : cases) {
        SubsetProvider provider(c.offered);
        EXPECT_EQ(names(QLRQuillorySharingService::sharingServices()), c.expected);
        // One question for each of the seven services, even when none is offered.
        EXPECT_EQ(provider.asked.size(), 7u);
    }
}

TEST(SharingServicesTest, TwoCallsGiveTwoLists)
{
    SubsetProvider provider({SharingServiceName::ComposeEmail});
    auto first = QLRQuillorySharingService::sharingServices();
    auto second = QLRQuillorySharingService::sharingServices();
    // Stops the test here if the list is empty, since the next line indexes it.
    ASSERT_EQ(first.size(), 1u);
    // A list kept and shared between calls would show this subject in second as well.
    first[0].setSubject(QStringLiteral("changed"));
    EXPECT_EQ(second[0].subject(), QString());
}

TEST(SharingServicesTest, TheDesktopGivesMailAndTheFourPagesFromTheSettings)
{
    using N = SharingServiceName;
    // With no SubsetProvider in force, ComposeMessage and PostOnTencentWeibo are absent from the
    // answer.
    EXPECT_EQ(names(QLRQuillorySharingService::sharingServices()),
              (std::vector<N>{N::ComposeEmail, N::PostOnFacebook, N::PostOnTwitter, N::PostOnLinkedIn, N::PostOnSinaWeibo}));
}
