#pragma once

#include "platform/ui/TouchBar.h"

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <optional>

namespace quillory {

// A view that takes part in the vibrancy of what lies behind it (no effect on Linux).
class VibrantView : public platform::ui::View {
public:
    using View::View;
    bool allowsVibrancy() const override { return true; }
};

// A panel that can become the key window whatever its style, so its text fields take typing.
class CustomPanel : public platform::ui::Panel {
public:
    using Panel::Panel;
    bool canBecomeKeyWindow() const override { return true; }
};

// The base of the view controllers that build their views in code: its view is a plain
// view with a zero frame; subclasses add their subviews and constraints to it.
class QLRViewController : public platform::ui::ViewController {
public:
    QLRViewController() = default;
    void loadView() override;
};

// What a custom Touch Bar item holds for a button: a code-built controller whose plain
// view the button fills edge to edge. The controller owns its view, the view the button.
std::unique_ptr<QLRViewController> buttonItemViewController(std::unique_ptr<platform::ui::View> button);
// Makes the button (or any view) the item's content, through such a controller.
void addButton(platform::ui::CustomTouchBarItem& item, std::unique_ptr<platform::ui::View> button);

// A thin separator line, solid or fading out towards its left and right ends.
class QLRSeparatorView : public platform::ui::View {
public:
    explicit QLRSeparatorView(const platform::graphics::Rect& frame = {});

    virtual bool useSolidLineSeparator() const { return m_useSolidLineSeparator; }
    // Neither setter redraws: a change shows at the next redraw.
    virtual void setUseSolidLineSeparator(bool solid) { m_useSolidLineSeparator = solid; }
    // The line's colour; while none is set, reading supplies (and keeps) the secondary label colour.
    virtual platform::graphics::Color backgroundColor();
    virtual void setBackgroundColor(std::optional<platform::graphics::Color> color) { m_backgroundColor = color; }

    void draw(platform::graphics::DrawingContext& context, const platform::graphics::Rect& dirtyRect) override;

private:
    bool m_useSolidLineSeparator = true;
    std::optional<platform::graphics::Color> m_backgroundColor;
};

} // namespace quillory
