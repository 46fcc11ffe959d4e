/*
 * Keeps a stack of open transactions, each with a shared group that counts the animations enlisted
 * in it. A group posts its completion once, when it has been committed and its last token is gone.
 * Tokens hold the group, so it outlives its place on the stack. The stack and the counts have no
 * lock, so calls and token releases must not overlap between threads.
 */
#include "platform/layers/Transaction.h"

#include "platform/foundation/Clock.h"

#include <vector>

namespace platform::layers {

namespace {

struct Group {
    int pending = 0;
    bool committed = false;
    bool fired = false;
    std::function<void()> completion;

    void maybeFire()
    {
        if (!committed || pending > 0 || fired)
            return;
        fired = true;
        if (completion)
            foundation::Clock::current().post(std::move(completion));
    }
};

struct Open {
    std::shared_ptr<Group> group;
    bool disableActions = false;
};

std::vector<Open>& stack()
{
    static std::vector<Open> s;
    return s;
}

} // namespace

struct Transaction::Token {
    std::shared_ptr<Group> group;
    ~Token()
    {
        --group->pending;
        group->maybeFire();
    }
};

void Transaction::begin()
{
    // A nested transaction starts with the setting of the one around it.
    stack().push_back({std::make_shared<Group>(), stack().empty() ? false : stack().back().disableActions});
}

void Transaction::commit()
{
    if (stack().empty())
        return;
    std::shared_ptr<Group> g = stack().back().group;
    stack().pop_back();
    g->committed = true;
    g->maybeFire();
}

void Transaction::setDisableActions(bool disable)
{
    if (!stack().empty())
        stack().back().disableActions = disable;
}

bool Transaction::disableActions()
{
    return !stack().empty() && stack().back().disableActions;
}

void Transaction::setCompletion(std::function<void()> completion)
{
    if (!stack().empty())
        stack().back().group->completion = std::move(completion);
}

bool Transaction::isOpen()
{
    return !stack().empty();
}

std::shared_ptr<Transaction::Token> Transaction::enlist()
{
    // Outside a transaction there is no group to hold up, so the caller gets null.
    if (stack().empty())
        return nullptr;
    auto token = std::make_shared<Token>();
    token->group = stack().back().group;
    ++token->group->pending;
    return token;
}

} // namespace platform::layers
