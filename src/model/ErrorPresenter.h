#pragma once

#include "platform/foundation/Error.h"

namespace quillory {

// How the store shows an error to the user before the program stops. The program's
// alert is installed at start; until then (and in tests) errors go to the system log.
class ErrorPresenter {
public:
    virtual ~ErrorPresenter() = default;
    virtual void presentError(const platform::Error& error) = 0;

    static ErrorPresenter& current();
    // Installs `presenter` (not owned); nullptr restores the log. Returns the previous one.
    static ErrorPresenter* install(ErrorPresenter* presenter);
};

} // namespace quillory
