#pragma once

#include "platform/foundation/Error.h"

#include <functional>
#include <optional>

namespace platform::reminders {

// Decides whether the program may read and write reminders. Asked on the main thread; it
// may answer at once or later (after asking the user), from any thread, once.
class AccessAuthority {
public:
    struct Answer {
        bool granted = false;
        std::optional<Error> error;
    };
    using Completion = std::function<void(Answer)>;
    virtual ~AccessAuthority() = default;
    virtual void requestDecision(Completion completion) { completion(decide()); }

protected:
    // For authorities that know the answer at once.
    virtual Answer decide() { return {}; }
};

// Grants without asking (tests, and stores the user already set up by hand).
class GrantingAccessAuthority final : public AccessAuthority {
protected:
    Answer decide() override { return {true, std::nullopt}; }
};

} // namespace platform::reminders
