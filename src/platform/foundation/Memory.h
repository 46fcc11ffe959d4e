#pragma once

namespace platform::foundation {

// Hands the allocator's free pages back to the system on the turn after the next one
// (once, however often it is asked before then). The C library keeps freed memory for
// reuse otherwise, and a program that rests most of the time should not hold what it
// needed only for a moment.
void releaseFreeMemorySoon();

} // namespace platform::foundation
