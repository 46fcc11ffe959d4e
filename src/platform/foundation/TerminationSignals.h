#pragma once

#include <functional>

namespace platform::foundation {

// SIGTERM and SIGINT turned into a call on the main thread's event loop (a self-pipe
// watched by the loop), so the program can quit cleanly instead of dying in the
// handler. Install once, on the main thread, after the application object exists.
namespace TerminationSignals {
using Handler = std::function<void(int signal)>;
// Returns false when the pipe or the handlers could not be set up.
bool install(Handler handler);
} // namespace TerminationSignals

} // namespace platform::foundation
