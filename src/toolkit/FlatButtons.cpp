/*
 * Gives buttons flat colours and a link style by writing to the button's layer and attributed
 * title. FlatButtonCell turns highlight and pointer events into calls of invertColors, which
 * paints both colours through the free functions. In the link style the work is split: the cell
 * recolours the title on a press, and the button underlines it while the pointer is over it.
 */
#include "toolkit/FlatButtons.h"

#include "toolkit/QLRColor.h"

namespace quillory {

using platform::ui::AttributedString;
using platform::ui::MouseEvent;
using platform::ui::TrackingArea;
using platform::ui::View;

std::optional<Color> customBackgroundColor(const Button& button) { return button.layer().backgroundColor(); }

void setCustomBackgroundColor(Button& button, std::optional<Color> color)
{
    // Every view has its layer already; the button keeps it.
    button.layer().setBackgroundColor(color);
    // The radius is set even when the colour is none, so clearing the background does not undo the
    // rounding.
    button.layer().setCornerRadius(4.0);
}

std::optional<Color> textColor(const Button&) { return std::nullopt; }

void setTextColor(Button& button, std::optional<Color> color)
{
    // No colour means no change: the title keeps the colour it has.
    if (!color)
        return;
    AttributedString title = button.attributedTitle();
    title.setForegroundColor(*color, 0, title.length());
    button.setAttributedTitle(title);
}

bool underline(const Button&) { return false; }

void setUnderline(Button& button, bool underline)
{
    // Works on the button's current title, so a colour written by setTextColor survives when the
    // underline comes and goes.
    AttributedString title = button.attributedTitle();
    if (underline)
        title.setUnderlineStyle(1, 0, title.length());
    else
        title.removeUnderline(0, title.length());
    button.setAttributedTitle(title);
}

// The colours are only stored here; they reach the button when invertColors runs. The same holds
// for the two colour setters.
FlatButtonCell::FlatButtonCell()
    : m_buttonBackgroundColor(QLRColor().darkGray())
    , m_buttonTextColor(Color::white())
{
}

void FlatButtonCell::setUp()
{
    setRefusesFirstResponder(true);
    // The cell is attached by now, so its area reaches the button.
    addTrackingAreaToControlView();
}

void FlatButtonCell::invertColors(bool flag)
{
    // A cell without a button has nothing to paint. The colours are read through the virtual
    // getters, so a subclass can supply its own. With the defaults, true gives dark grey text on
    // white and false gives white on dark grey.
    Button* button = controlView();
    if (!button)
        return;
    setCustomBackgroundColor(*button, flag ? buttonTextColor() : buttonBackgroundColor());
    setTextColor(*button, flag ? buttonBackgroundColor() : buttonTextColor());
}

void FlatButtonCell::highlight(bool flag, const platform::graphics::Rect& frame, View* view)
{
    // The base runs first so that these colours are written last. They go to controlView(), not to
    // the view passed in.
    ButtonCell::highlight(flag, frame, view);
    invertColors(flag);
}

void FlatButtonCell::mouseEntered(const MouseEvent& event)
{
    ButtonCell::mouseEntered(event);
    invertColors(true);
}

void FlatButtonCell::mouseExited(const MouseEvent& event)
{
    ButtonCell::mouseExited(event);
    invertColors(false);
}

void QLRAttributedCellWithHighlightCell::highlight(bool flag, const platform::graphics::Rect&, View* view)
{
    // No base call: the platform's own highlight is not drawn.
    if (auto* button = dynamic_cast<Button*>(view))
        setTextColor(*button, flag ? buttonTextColor().withAlpha(0.5) : buttonTextColor());
}

QLRAttributedCellWithHighlightButton::QLRAttributedCellWithHighlightButton(const platform::graphics::Rect& frame)
    : Button(frame, cellFactory<QLRAttributedCellWithHighlightCell>())
{
    // One area that follows the bounds, so a resize needs no new one.
    addTrackingArea(std::make_unique<TrackingArea>(
        bounds(), TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveAlways | TrackingArea::InVisibleRect, this));
}

QLRAttributedCellWithHighlightCell& QLRAttributedCellWithHighlightButton::highlightCell() const
{
    // The cast is unchecked and relies on the cell type chosen in the constructor; putting a cell
    // of another type into this button would make it undefined behaviour.
    return static_cast<QLRAttributedCellWithHighlightCell&>(cell());
}

void QLRAttributedCellWithHighlightButton::mouseEntered(const MouseEvent& event)
{
    Button::mouseEntered(event);
    setUnderline(*this, true);
}

void QLRAttributedCellWithHighlightButton::mouseExited(const MouseEvent& event)
{
    Button::mouseExited(event);
    setUnderline(*this, false);
}

} // namespace quillory
