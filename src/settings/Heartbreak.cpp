/*
 * Holds the icon's outlines as fixed coordinates in one shared space, so the pieces line up when
 * drawn over each other with no offset. The halves reuse the whole heart's outer points, and the
 * crack's corner at (19.27, 11) recurs in both halves and in the crack line, so a moved point has
 * to move in each path that uses it.
 */
#include "settings/Heartbreak.h"

namespace quillory {

using platform::graphics::Path;
using platform::graphics::Point;

// Starts and ends at the notch (15.97, 25.81): round the left lobe, down to the tip at (16, 0) and
// back up the right side.
Path Heartbreak::heartPath()
{
    return Path::Builder()
        .moveTo(Point(15.97, 25.81))
        .cubicTo(Point(14.01, 28.28), Point(11.33, 30.04), Point(8, 30.04))
        .cubicTo(Point(3.31, 30.04), Point(0, 26.01), Point(0, 21.6))
        .cubicTo(Point(0, 19.24), Point(0.97, 17.54), Point(2.03, 15.94))
        .lineTo(Point(14.46, 1.04))
        .cubicTo(Point(15.21, 0.33), Point(15.55, -0.05), Point(16, 0))
        .cubicTo(Point(16.38, 0.05), Point(16.87, 0.43), Point(17.51, 1.04))
        .lineTo(Point(29.97, 15.94))
        .cubicTo(Point(31.22, 17.54), Point(32, 19.24), Point(32, 21.6))
        .cubicTo(Point(32, 26.01), Point(28.69, 30.04), Point(24, 30.04))
        .cubicTo(Point(20.67, 30.04), Point(17.98, 28.2), Point(15.97, 25.81))
        .close()
        .build();
}

// Goes down the crack first. The opening cubic draws a straight edge, because its control point
// (15, 23.65) lies on the line from (15.81, 26) to (13.05, 18).
Path Heartbreak::leftHeartPath()
{
    return Path::Builder()
        .moveTo(Point(15.81, 26))
        .cubicTo(Point(15, 23.65), Point(13.05, 18), Point(13.05, 18))
        .lineTo(Point(19.27, 11))
        .cubicTo(Point(19.27, 11), Point(16.46, 1.08), Point(16.18, 0.08))
        .cubicTo(Point(15.69, -0.04), Point(15.27, 0.28), Point(14.46, 1.04))
        .cubicTo(Point(14.46, 1.04), Point(9.66, 6.79), Point(6.03, 11.15))
        .cubicTo(Point(3.81, 13.81), Point(2.03, 15.94), Point(2.03, 15.94))
        .cubicTo(Point(0.97, 17.54), Point(0, 19.24), Point(0, 21.6))
        .cubicTo(Point(0, 26.01), Point(3.31, 30.04), Point(8, 30.04))
        .cubicTo(Point(11.25, 30.04), Point(13.87, 28.37), Point(15.81, 26))
        .close()
        .build();
}

// Follows the crack the other way, from the tip up to the notch, then rounds the right lobe.
Path Heartbreak::rightHeartPath()
{
    return Path::Builder()
        .moveTo(Point(32, 21.6))
        .cubicTo(Point(32, 19.24), Point(31.22, 17.54), Point(29.97, 15.94))
        .lineTo(Point(17.51, 1.04))
        .cubicTo(Point(16.99, 0.55), Point(16.63, 0.24), Point(16.3, 0.12))
        .cubicTo(Point(16.63, 1.31), Point(19.27, 11), Point(19.27, 11))
        .cubicTo(Point(19.27, 11), Point(17.27, 13.33), Point(15.58, 15.31))
        .cubicTo(Point(14.34, 16.75), Point(13.27, 18), Point(13.27, 18))
        .cubicTo(Point(13.27, 18), Point(15.1, 23.48), Point(15.9, 25.89))
        .lineTo(Point(15.97, 25.81))
        .cubicTo(Point(17.98, 28.2), Point(20.67, 30.04), Point(24, 30.04))
        .cubicTo(Point(28.69, 30.04), Point(32, 26.01), Point(32, 21.6))
        .close()
        .build();
}

// Has no close(), which would join (16.27, 0) straight back to (16.27, 27).
Path Heartbreak::breakingLinePath()
{
    return Path::Builder()
        .moveTo(Point(16.27, 27))
        .lineTo(Point(13.27, 18))
        .lineTo(Point(19.27, 11))
        .lineTo(Point(16.27, 0))
        .build();
}

// Ten corners alternate between tips and inner angles, mirrored about x = 16: 20.96 and 11.04 add
// up to 32.
Path Heartbreak::starPath()
{
    return Path::Builder()
        .moveTo(Point(32, 19.76))
        .lineTo(Point(20.96, 21.44))
        .lineTo(Point(16, 32))
        .lineTo(Point(11.04, 21.44))
        .lineTo(Point(0, 19.76))
        .lineTo(Point(7.98, 11.58))
        .lineTo(Point(6.09, 0))
        .lineTo(Point(16, 5.47))
        .lineTo(Point(25.91, 0))
        .lineTo(Point(24.01, 11.58))
        .lineTo(Point(32, 19.76))
        .close()
        .build();
}

} // namespace quillory
