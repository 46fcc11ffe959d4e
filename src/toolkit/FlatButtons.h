#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonCell.h"

#include <optional>

namespace quillory {

using platform::graphics::Color;
using platform::ui::Button;

// Button additions: a layer background with rounded corners, a title colour and a title
// underline. The colour and underline are written into the attributed title and not
// remembered: reading them gives nothing and false.
std::optional<Color> customBackgroundColor(const Button& button);
void setCustomBackgroundColor(Button& button, std::optional<Color> color);
std::optional<Color> textColor(const Button& button);
void setTextColor(Button& button, std::optional<Color> color);
bool underline(const Button& button);
void setUnderline(Button& button, bool underline);

// A flat two-colour button cell whose colours swap while the pointer is over the button
// or while it is pressed. It tracks the pointer with its own area over the button.
class FlatButtonCell : public platform::ui::ButtonCell {
public:
    FlatButtonCell();

    virtual Color buttonBackgroundColor() const { return m_buttonBackgroundColor; }
    virtual void setButtonBackgroundColor(const Color& color) { m_buttonBackgroundColor = color; }
    virtual Color buttonTextColor() const { return m_buttonTextColor; }
    virtual void setButtonTextColor(const Color& color) { m_buttonTextColor = color; }

    // Normal colours when false, swapped when true.
    virtual void invertColors(bool flag);

    void setUp() override;
    void highlight(bool flag, const platform::graphics::Rect& frame, platform::ui::View* controlView) override;
    void mouseEntered(const platform::ui::MouseEvent& event) override;
    void mouseExited(const platform::ui::MouseEvent& event) override;

private:
    Color m_buttonBackgroundColor;
    Color m_buttonTextColor;
};

// The link-style cell: its title in `buttonTextColor` (white until set), at half opacity
// while pressed.
class QLRAttributedCellWithHighlightCell : public platform::ui::ButtonCell {
public:
    virtual Color buttonTextColor() const { return m_buttonTextColor; }
    virtual void setButtonTextColor(const Color& color) { m_buttonTextColor = color; }
    void highlight(bool flag, const platform::graphics::Rect& frame, platform::ui::View* controlView) override;

private:
    Color m_buttonTextColor = Color::white();
};

// A link-style button: its title is underlined while the pointer is over it.
class QLRAttributedCellWithHighlightButton : public Button {
public:
    explicit QLRAttributedCellWithHighlightButton(const platform::graphics::Rect& frame = {});
    QLRAttributedCellWithHighlightCell& highlightCell() const;
    void mouseEntered(const platform::ui::MouseEvent& event) override;
    void mouseExited(const platform::ui::MouseEvent& event) override;
};

} // namespace quillory
