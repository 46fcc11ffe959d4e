#pragma once

#include <QString>

namespace testsupport {

// How many clients of the X server on `display` hold a pointer hide (XFixes keeps one
// "XFixesCursorHideCount" resource per hiding client and screen), asked through
// X-Resource; -1 when the display or the extension cannot be reached. Screenshots never
// show the pointer, and its image is there even while hidden, so this is the way to know.
int cursorHideCount(const QString& display);

} // namespace testsupport
