#pragma once

#include "platform/foundation/Error.h"

#include <optional>

namespace platform::reminders {

// Decides whether the program may read and write reminders. Asked on the store's worker.
class AccessAuthority {
public:
    struct Answer {
        bool granted = false;
        std::optional<Error> error;
    };
    virtual ~AccessAuthority() = default;
    virtual Answer decide() = 0;
};

// The desktop has no permission broker for local files: the user's own folder is theirs.
class GrantingAccessAuthority final : public AccessAuthority {
public:
    Answer decide() override { return {true, std::nullopt}; }
};

} // namespace platform::reminders
