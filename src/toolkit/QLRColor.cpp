/*
 * Builds the palette's colours, some from fixed channel values and some from the platform's named
 * ones. The instance colours are virtual and a few are computed by calling another, so one
 * override can change two results; the static accents stay outside that scheme.
 */
#include "toolkit/QLRColor.h"

namespace quillory {

using platform::graphics::SystemColor;

Color QLRColor::darkGray() const { return Color(0.23, 0.23, 0.26, 1.0); }
Color QLRColor::white() const { return Color::white(); }
Color QLRColor::background() const { return darkGray(); }
Color QLRColor::secondaryText() const { return secondaryLabel(); }
Color QLRColor::secondaryLabel() const { return Color::system(SystemColor::SecondaryLabel); }
// White in its own right, so a palette that changes white() keeps white text.
Color QLRColor::text() const { return Color::white(); }
Color QLRColor::lightGray() const { return rgb(0.96, 0.96, 0.96, 1.0); }
Color QLRColor::faintBlack() const { return Color::black().withAlpha(0.1); }
Color QLRColor::translucentGray() const { return rgb(0.3, 0.3, 0.3, 0.5); }
Color QLRColor::translucentBlack() const { return rgb(0.0, 0.0, 0.0, 0.7); }

Color QLRColor::red() { return rgb(0.99, 0.38, 0.36, 1.0); }
Color QLRColor::yellow() { return rgb(0.99, 0.74, 0.25, 1.0); }
Color QLRColor::green() { return rgb(0.2, 0.78, 0.29, 1.0); }
// Channels are fractions from 0 to 1, as in the calls above, and are handed on without a range
// check here.
Color QLRColor::rgb(double red, double green, double blue, double alpha) { return Color(red, green, blue, alpha); }

} // namespace quillory
