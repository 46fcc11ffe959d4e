#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace platform::ui {

enum class ImagePosition { NoImage = 0, ImageOnly = 1, ImageLeft = 2, ImageRight = 3, ImageBelow = 4, ImageAbove = 5,
                           ImageOverlaps = 6, ImageLeading = 7, ImageTrailing = 8 };
enum class BezelStyle { Rounded = 1, RegularSquare = 2, ShadowlessSquare = 6, Inline = 15, RoundRect = 12 };
// Momentary buttons only send; the on/off kinds (switch, toggle, push on push off) flip
// `state` on each click.
enum class ButtonType { MomentaryLight = 0, PushOnPushOff = 1, Toggle = 2, Switch = 3, MomentaryChange = 5 };
enum class ControlState { Off = 0, On = 1 };

// A push button or switch with a title, an optional image and a cell. A press highlights
// it; a release over it clicks. The Space key and an accessibility press take the same
// path as a click, through `activate()`. The action is a typed callback.
class Button : public View {
public:
    using CellFactory = std::function<std::unique_ptr<ButtonCell>()>;
    using Action = std::function<void(Button& sender)>;

    explicit Button(const graphics::Rect& frame = {});
    // For derived classes: their cell comes from `factory`.
    Button(const graphics::Rect& frame, const CellFactory& factory);
    ~Button() override;

    template <typename CellType>
    static CellFactory cellFactory()
    {
        return [] { return std::unique_ptr<ButtonCell>(new CellType()); };
    }

    ButtonCell& cell() const { return *m_cell; }
    // Replaces the cell: the new one is attached, then set up; the old one goes.
    void setCell(std::unique_ptr<ButtonCell> cell);

    QString title() const { return m_title.string(); }
    void setTitle(const QString& title);
    AttributedString attributedTitle() const { return m_title; }
    void setAttributedTitle(const AttributedString& title);
    graphics::Font font() const { return m_font; }
    void setFont(const graphics::Font& font);
    // Plain titles are drawn in this colour (default: the label colour).
    graphics::Color contentTintColor() const { return m_textColor; }
    void setContentTintColor(const graphics::Color& color);

    graphics::Image image() const { return m_image; }
    void setImage(const graphics::Image& image);
    ImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(ImagePosition position);
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment);
    BezelStyle bezelStyle() const { return m_bezelStyle; }
    void setBezelStyle(BezelStyle style);
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered);
    ButtonType buttonType() const { return m_type; }
    void setButtonType(ButtonType type) { m_type = type; }
    ControlState state() const { return m_state; }
    void setState(ControlState state);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    void setAction(Action action) { m_action = std::move(action); }
    bool hasAction() const { return bool(m_action); }
    // Calls the action with this button as sender.
    void sendAction();

    // The cell clicks: state first, then the action.
    void performClick();
    // What the keyboard and accessibility do to the button; the base performs a click.
    // A button whose press does more than click (a check box) overrides this and mouseDown.
    virtual void activate();

    graphics::Size intrinsicContentSize() const override;
    void draw(graphics::DrawingContext& context, const graphics::Rect& dirtyRect) override;

    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void keyDown(const KeyEvent& event) override;
    bool acceptsFirstResponder() const override;
    bool accessibilityPerformPress() override;

protected:
    // Where the image and the title go within the bounds.
    graphics::Rect imageRect() const;
    graphics::Rect titleRect() const;

private:
    void installCell(std::unique_ptr<ButtonCell> cell);
    void contentChanged();
    void setHighlighted(bool flag);
    bool isOnOff() const;
    ImagePosition resolvedImagePosition() const;

    std::unique_ptr<ButtonCell> m_cell;
    AttributedString m_title;
    graphics::Font m_font = graphics::Font::system(13);
    graphics::Color m_textColor = graphics::Color::system(graphics::SystemColor::Label);
    graphics::Image m_image;
    ImagePosition m_imagePosition = ImagePosition::NoImage;
    TextAlignment m_alignment = TextAlignment::Center;
    BezelStyle m_bezelStyle = BezelStyle::Rounded;
    ButtonType m_type = ButtonType::MomentaryLight;
    ControlState m_state = ControlState::Off;
    Action m_action;
    bool m_bordered = true;
    bool m_enabled = true;
    bool m_tracking = false;
};

} // namespace platform::ui
