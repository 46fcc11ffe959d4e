#pragma once

#include "platform/graphics/Geometry.h"

#include <functional>
#include <optional>

namespace quillory::MainScreen {

// The frame, in y-up screen space, of the screen that holds the status item, else of
// the primary screen; none when there is no screen or its height is zero or less (a
// screen without height would make the drag mapping divide by zero).
std::optional<platform::graphics::Rect> frame();

// Replaces where the frame comes from (tests, the harness); an empty function restores
// the desktop's screens.
using Source = std::function<std::optional<platform::graphics::Rect>()>;
void setSource(Source source);

class ScopedSource {
public:
    explicit ScopedSource(Source source) { setSource(std::move(source)); }
    ~ScopedSource() { setSource({}); }
    ScopedSource(const ScopedSource&) = delete;
    ScopedSource& operator=(const ScopedSource&) = delete;
};

} // namespace quillory::MainScreen
