#pragma once

// Views use the one attributed text of the graphics layer.
#include "platform/graphics/AttributedString.h"

namespace platform::ui {

using graphics::AttributedString;
using graphics::TextAttributes;

} // namespace platform::ui
