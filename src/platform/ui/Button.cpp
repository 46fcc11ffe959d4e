/*
 * Draws a push button or switch, works out its size and turns mouse, key and accessibility input
 * into clicks. A mouse release calls `performClick()` directly, while Space and an accessibility
 * press get there through `activate()`; the cell then changes the state and calls back
 * `sendAction()`. The cell also holds the highlight flag, which the drag and release handlers
 * compare against and `draw()` reads. Sizing, title placement and drawing share `drawsBezel()` and
 * `resolvedImagePosition()`, so they agree on what is shown.
 */
#include "platform/ui/Button.h"

#include "platform/graphics/Path.h"

#include <algorithm>

namespace platform::ui {

using graphics::Color;
using graphics::Rect;
using graphics::Size;

namespace {
constexpr double imageTitleGap = 2;
constexpr double bezelPadding = 6;
// Applies only when a bezel is drawn; a borderless button can be lower.
constexpr double bezelMinimumHeight = 21;
} // namespace

Button::Button(const Rect& frame)
    : Button(frame, cellFactory<ButtonCell>())
{
}

Button::Button(const Rect& frame, const CellFactory& factory)
    : View(frame)
{
    // An empty factory gives a plain `ButtonCell`. This runs inside the base constructor, so a
    // cell's `setUp()` must not count on anything of a class derived from `Button`: its members do
    // not exist yet, and virtual calls stop at `Button`.
    installCell(factory ? factory() : std::make_unique<ButtonCell>());
}

Button::~Button()
{
    // The cell's destructor calls back into this button to remove its tracking area, so it has to
    // run while the button's other members are still alive.
    m_cell.reset();
}

void Button::setCell(std::unique_ptr<ButtonCell> cell)
{
    installCell(std::move(cell));
    setNeedsDisplay();
}

void Button::installCell(std::unique_ptr<ButtonCell> cell)
{
    // The old cell goes first, taking its tracking area with it, before the new one can add its
    // own.
    m_cell.reset();
    // Null is replaced by a plain cell, because the rest of the class uses `m_cell` without a
    // check.
    m_cell = cell ? std::move(cell) : std::make_unique<ButtonCell>();
    // Attached first, so the cell's set-up can use its button.
    m_cell->attach(this);
    m_cell->setUp();
}

// For changes that can alter the natural size. Setters that affect only the look, such as colour
// or alignment, ask for a redraw alone.
void Button::contentChanged()
{
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Button::setTitle(const QString& title)
{
    m_title = AttributedString(title);
    contentChanged();
}

void Button::setAttributedTitle(const AttributedString& title)
{
    m_title = title;
    contentChanged();
}

void Button::setFont(const graphics::Font& font)
{
    m_font = font;
    contentChanged();
}

void Button::setContentTintColor(const Color& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void Button::setImage(const graphics::Image& image)
{
    m_image = image;
    // With the default position of `NoImage` a new image would stay invisible, so it moves to the
    // left of the title. Setting `NoImage` afterwards hides it again; a null image leaves the
    // position as it was.
    if (m_imagePosition == ImagePosition::NoImage && !image.isNull())
        m_imagePosition = ImagePosition::ImageLeft;
    contentChanged();
}

void Button::setImagePosition(ImagePosition position)
{
    m_imagePosition = position;
    contentChanged();
}

void Button::setAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void Button::setBezelStyle(BezelStyle style)
{
    m_bezelStyle = style;
    contentChanged();
}

void Button::setBordered(bool bordered)
{
    m_bordered = bordered;
    contentChanged();
}

void Button::setState(ControlState state)
{
    if (m_state == state)
        return;
    m_state = state;
    setNeedsDisplay();
}

void Button::setEnabled(bool enabled)
{
    m_enabled = enabled;
    setNeedsDisplay();
}

void Button::sendAction()
{
    if (m_action) {
        // The action may replace itself; keep the callable alive through the call.
        auto action = m_action;
        action(*this);
    }
}

void Button::performClick() { m_cell->performClick(*this); }

void Button::activate() { performClick(); }

// These are the same three types that `ButtonCell::performClick()` toggles; a new on/off type must
// be added in both places.
bool Button::isOnOff() const
{
    return m_type == ButtonType::Switch || m_type == ButtonType::Toggle || m_type == ButtonType::PushOnPushOff;
}

// Turns leading and trailing into a real side, so the layout code handles only left and right:
// leading is left, but right in a right-to-left interface. Without an image the answer is
// `NoImage`, whatever position was set.
ImagePosition Button::resolvedImagePosition() const
{
    if (m_image.isNull())
        return ImagePosition::NoImage;
    const bool rtl = userInterfaceLayoutDirection() == LayoutDirection::RightToLeft;
    switch (m_imagePosition) {
    case ImagePosition::ImageLeading: return rtl ? ImagePosition::ImageRight : ImagePosition::ImageLeft;
    case ImagePosition::ImageTrailing: return rtl ? ImagePosition::ImageLeft : ImagePosition::ImageRight;
    default: return m_imagePosition;
    }
}

// A switch never has a bezel, even when bordered, and neither do the styles other than `Rounded`
// and `RoundRect`.
static bool drawsBezel(const Button& button)
{
    return button.isBordered() && button.buttonType() != ButtonType::Switch
        && (button.bezelStyle() == BezelStyle::Rounded || button.bezelStyle() == BezelStyle::RoundRect);
}

// For a 40 by 16 title and a 12 by 12 image on its left, the width is 12 + 2 + 40 = 54 and the
// height 16. A bezel adds 6 on both sides and raises the height to its minimum, giving 66 by 21.
Size Button::intrinsicContentSize() const
{
    const Size text = TextLine::measure(m_title, m_font);
    const bool hasTitle = !m_title.isEmpty();
    const Size image = m_image.isNull() ? Size() : m_image.size();
    double width = 0;
    double height = std::max(hasTitle ? text.height : 0.0, image.height);
    switch (resolvedImagePosition()) {
    case ImagePosition::NoImage: width = text.width; break;
    case ImagePosition::ImageOnly: width = image.width; break;
    case ImagePosition::ImageAbove:
    case ImagePosition::ImageBelow:
        width = std::max(text.width, image.width);
        height = text.height + image.height + imageTitleGap;
        break;
    case ImagePosition::ImageOverlaps: width = std::max(text.width, image.width); break;
    default: width = image.width + (hasTitle ? imageTitleGap + text.width : 0); break;
    }
    if (drawsBezel(*this)) {
        width += 2 * bezelPadding;
        height = std::max(height, bezelMinimumHeight);
    }
    return {width, height};
}

Rect Button::imageRect() const
{
    const Rect b = bounds();
    const Size image = m_image.isNull() ? Size() : m_image.size();
    const double y = b.y() + (b.height() - image.height) / 2;
    switch (resolvedImagePosition()) {
    case ImagePosition::NoImage: return {};
    case ImagePosition::ImageLeft: return {b.x(), y, image.width, image.height};
    case ImagePosition::ImageRight: return {b.maxX() - image.width, y, image.width, image.height};
    // Above means the larger y: the image touches `maxY()` here and `y()` when below.
    case ImagePosition::ImageAbove: return {b.midX() - image.width / 2, b.maxY() - image.height, image.width, image.height};
    case ImagePosition::ImageBelow: return {b.midX() - image.width / 2, b.y(), image.width, image.height};
    // `ImageOnly` and `ImageOverlaps` centre the image both ways.
    default: return {b.midX() - image.width / 2, y, image.width, image.height};
    }
}

// Gives the title what the image leaves over. In bounds 100 wide from 0, with a bezel and a 12
// wide image on the left, the title starts at 12 + 2 = 14 and ends at 94, so it is 80 wide. When
// the image leaves no room the size stops at 0 and does not go negative.
Rect Button::titleRect() const
{
    Rect b = bounds();
    if (drawsBezel(*this))
        b = b.insetBy(bezelPadding, 0);
    const Rect image = imageRect();
    switch (resolvedImagePosition()) {
    case ImagePosition::ImageLeft: {
        const double left = image.maxX() + imageTitleGap;
        return {left, b.y(), std::max(0.0, b.maxX() - left), b.height()};
    }
    case ImagePosition::ImageRight: return {b.x(), b.y(), std::max(0.0, image.minX() - imageTitleGap - b.x()), b.height()};
    case ImagePosition::ImageAbove: return {b.x(), b.y(), b.width(), std::max(0.0, image.minY() - b.y())};
    case ImagePosition::ImageBelow: return {b.x(), image.maxY(), b.width(), std::max(0.0, b.maxY() - image.maxY())};
    case ImagePosition::ImageOnly: return {};
    default: return b;
    }
}

void Button::draw(graphics::DrawingContext& context, const Rect& dirtyRect)
{
    View::draw(context, dirtyRect);
    if (drawsBezel(*this)) {
        // Half a point inward, the stroke of width 1 lies wholly within the bounds.
        const Rect bezel = bounds().insetBy(0.5, 0.5);
        // An on/off button that is on keeps the pressed look after the mouse is released.
        const bool pressed = m_cell->isHighlighted() || (isOnOff() && m_state == ControlState::On);
        context.fill(graphics::Path::roundedRect(bezel, 4), pressed ? Color(0.80, 0.80, 0.82) : Color(0.98, 0.98, 0.98));
        context.stroke(graphics::Path::roundedRect(bezel, 4), Color(0, 0, 0, 0.25), 1);
    }
    if (!m_image.isNull() && resolvedImagePosition() != ImagePosition::NoImage)
        context.drawImage(m_image, imageRect(), m_enabled ? 1.0 : 0.5);
    if (!m_title.isEmpty() && resolvedImagePosition() != ImagePosition::ImageOnly) {
        const Color color = m_enabled ? m_textColor : Color::system(graphics::SystemColor::DisabledControlText);
        TextLine::draw(context, titleRect(), m_title, m_font, color, m_alignment,
                       userInterfaceLayoutDirection() == LayoutDirection::RightToLeft);
    }
}

void Button::setHighlighted(bool flag)
{
    // The button keeps the flag, so a cell that overrides highlight() without the base still ends.
    m_cell->setHighlightedFlag(flag);
    m_cell->highlight(flag, bounds(), this);
}

void Button::mouseDown(const MouseEvent&)
{
    if (!m_enabled)
        return;
    // Drags and releases are ignored without this flag, so a press that began while the button was
    // disabled cannot end in a click.
    m_tracking = true;
    setHighlighted(true);
}

void Button::mouseDragged(const MouseEvent& event)
{
    if (!m_tracking)
        return;
    const bool inside = bounds().contains(convertPointFromView(event.locationInWindow, nullptr));
    // Only crossing the edge changes the highlight, so the cell is not told again on every move.
    if (inside != m_cell->isHighlighted())
        setHighlighted(inside);
}

void Button::mouseUp(const MouseEvent& event)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    const bool inside = bounds().contains(convertPointFromView(event.locationInWindow, nullptr));
    // The highlight is cleared before the click, so the action finds the button released. After a
    // drag outside it is already off.
    if (m_cell->isHighlighted())
        setHighlighted(false);
    // Kept last, since the action can run any code, including code that changes this button.
    if (inside)
        performClick();
}

void Button::keyDown(const KeyEvent& event)
{
    // Space with a modifier, or on a disabled button, goes on to the base class like other keys.
    if (m_enabled && event.key == Key::Space && event.modifiers.isEmpty()) {
        activate();
        return;
    }
    View::keyDown(event);
}

bool Button::acceptsFirstResponder() const { return m_enabled && !m_cell->refusesFirstResponder(); }

bool Button::accessibilityPerformPress()
{
    if (!m_enabled)
        return false;
    activate();
    // True means that the press was accepted, even if no action is set.
    return true;
}

} // namespace platform::ui
