/*
 * Draws the parts of a clock icon as closed outlines to be filled, not as stroked lines. The two
 * ring variants come from one helper that differs in a single stretch, while the hand and the top
 * bar are drawn on their own. Nothing is cached or shared between calls, and all coordinates are
 * absolute in the same 16-unit square, so the parts line up when drawn together.
 */
#include "statusitem/QLRMenuBarIcon.h"

namespace quillory {

using platform::graphics::Path;
using P = platform::graphics::Point;

namespace {

// Both rings share everything but the stretch around 9 o'clock (elements 5 to 8).
Path ring(bool shortRing)
{
    // The outline runs clockwise along the outer edge from (8, 16), turns at the left end, and
    // comes back along the inner edge. The outer radius is 8 and the inner about 6, which makes
    // the band 2 units wide.
    Path::Builder b;
    b.moveTo(P(8, 16));
    b.cubicTo(P(10.05, 16), P(12.09, 15.22), P(13.66, 13.66));
    b.cubicTo(P(16.78, 10.53), P(16.78, 5.47), P(13.66, 2.34));
    b.cubicTo(P(10.53, -0.78), P(5.47, -0.78), P(2.34, 2.34));
    // Both branches start at (2.34, 2.34) on the outer edge and must end at (3.76, 3.76) on the
    // inner one, where the shared curves continue. The short ring leaves the outer edge at (0.81,
    // 4.48), the long one at (0.06, 7); the two middle curves of each round off that end.
    if (shortRing) {
        b.cubicTo(P(1.7, 2.99), P(1.19, 3.71), P(0.81, 4.48));
        b.cubicTo(P(0.81, 4.48), P(0.08, 5.52), P(1, 6));
        b.cubicTo(P(1.92, 6.48), P(2.55, 5.49), P(2.55, 5.49));
        b.cubicTo(P(2.84, 4.86), P(3.24, 4.27), P(3.76, 3.76));
    } else {
        b.cubicTo(P(1.04, 3.65), P(0.28, 5.3), P(0.06, 7));
        b.cubicTo(P(0.06, 7), P(0.07, 8), P(1, 8));
        b.cubicTo(P(1.93, 8), P(2.08, 7), P(2.08, 7));
        b.cubicTo(P(2.28, 5.81), P(2.84, 4.67), P(3.76, 3.76));
    }
    b.cubicTo(P(6.1, 1.41), P(9.9, 1.41), P(12.24, 3.76));
    b.cubicTo(P(14.59, 6.1), P(14.59, 9.9), P(12.24, 12.24));
    b.cubicTo(P(11.33, 13.16), P(10.19, 13.72), P(9, 13.92));
    // Short steps flatten the inner edge towards (8, 14); the last two points go to the left side
    // of the top end, which the next curves round back to the start.
    for (P p : {P(8.88, 13.93), P(8.76, 13.95), P(8.63, 13.97), P(8.5, 13.98), P(8.39, 13.99), P(8.26, 13.99),
                P(8.13, 14), P(8, 14), P(7, 13.92), P(7, 15)})
        b.lineTo(p);
    b.cubicTo(P(7, 15.26), P(7.1, 15.51), P(7.29, 15.71));
    b.cubicTo(P(7.49, 15.9), P(7.74, 16), P(8, 16));
    b.close();
    return b.build();
}

} // namespace

Path QLRMenuBarIcon::circlePath() { return ring(false); }

Path QLRMenuBarIcon::shortCirclePath() { return ring(true); }

Path QLRMenuBarIcon::tickPath()
{
    Path::Builder b;
    // The outline mirrors itself about y = 8 (8.71 against 7.29, 9 against 7), so the hand lies
    // level with its tip at (3.5, 8). Moving a point on one side needs the same move on the other.
    b.moveTo(P(9.21, 8.71));
    b.cubicTo(P(9.6, 8.32), P(9.6, 7.68), P(9.21, 7.29));
    b.cubicTo(P(8.88, 6.97), P(8.38, 6.91), P(8, 7.13));
    b.lineTo(P(8, 7));
    b.lineTo(P(3.5, 8));
    b.lineTo(P(8, 9));
    b.lineTo(P(8, 8.87));
    b.cubicTo(P(8.38, 9.09), P(8.88, 9.03), P(9.21, 8.71));
    b.close();
    return b.build();
}

Path QLRMenuBarIcon::topIndicatorPath()
{
    Path::Builder b;
    b.moveTo(P(9, 15));
    b.lineTo(P(9, 12.5));
    b.cubicTo(P(9, 12.24), P(8.9, 11.99), P(8.71, 11.79));
    b.cubicTo(P(8.32, 11.4), P(7.68, 11.4), P(7.29, 11.79));
    b.cubicTo(P(7.1, 11.99), P(7, 12.24), P(7, 12.5));
    b.lineTo(P(7, 15));
    // Closes the top with a very shallow arch, since its first control point lies 0.11 above the
    // two ends at y = 15.
    b.cubicTo(P(7.66, 15.11), P(9, 15), P(9, 15));
    b.close();
    return b.build();
}

} // namespace quillory
