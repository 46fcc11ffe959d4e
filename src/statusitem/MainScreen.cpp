/*
 * Answers where the main screen is, asking the replaceable source if one is set and the desktop
 * otherwise.
 */
#include "statusitem/MainScreen.h"

#include "platform/ui/Screen.h"

namespace quillory::MainScreen {

namespace {
Source& source()
{
    // Built at the first call, so setSource() works however early it runs.
    static Source s;
    return s;
}

std::optional<platform::graphics::Rect> desktopFrame()
{
    if (auto screen = platform::ui::Screens::main())
        return screen->frame;
    return std::nullopt;
}
} // namespace

std::optional<platform::graphics::Rect> frame()
{
    std::optional<platform::graphics::Rect> f = source() ? source()() : desktopFrame();
    if (!f || f->height() <= 0)
        return std::nullopt;
    return f;
}

void setSource(Source s) { source() = std::move(s); }

} // namespace quillory::MainScreen
