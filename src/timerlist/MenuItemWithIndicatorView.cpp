/*
 * Draws a menu row with a round coloured indicator beside its title and gives it a hover look. A
 * tracking area reports the mouse entering and leaving; both handlers go through setHighlight to
 * applyAppearance, which sets the colours of background, title and indicator together. Indicator
 * and title are optional and are checked before use. The indicator has to be set before
 * awakeFromNib, which rounds and colours it.
 */
#include "timerlist/MenuItemWithIndicatorView.h"

#include "platform/layers/Layer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TrackingArea.h"

namespace quillory {

using platform::graphics::Color;
using platform::graphics::Rect;
using platform::graphics::SystemColor;

MenuItemWithIndicatorView::MenuItemWithIndicatorView(const Rect& frame) : View(frame) {}

void MenuItemWithIndicatorView::setIndicatorColor(const Color& color)
{
    // Kept as well as applied, because applyAppearance needs it to restore the indicator after a
    // hover.
    m_indicatorColor = color;
    if (platform::ui::View* indicator = m_indicatorView.get())
        indicator->layer().setBackgroundColor(color);
}

void MenuItemWithIndicatorView::awakeFromNib()
{
    // The row gets its own layer first; the hover background is painted on it.
    setLayer(platform::layers::Layer::make());
    addTrackingArea(std::make_unique<platform::ui::TrackingArea>(
        bounds(),
        platform::ui::TrackingArea::MouseEnteredAndExited | platform::ui::TrackingArea::ActiveInKeyWindow
            | platform::ui::TrackingArea::InVisibleRect,
        this));
    if (platform::ui::View* indicator = m_indicatorView.get()) {
        indicator->layer().setBackgroundColor(m_indicatorColor);
        // Half the width as radius turns a square indicator into a circle: a width of 10 gives 5.
        // It is worked out once, so a later resize would need it set again.
        indicator->layer().setCornerRadius(indicator->frame().width() / 2);
    }
}

void MenuItemWithIndicatorView::mouseEntered(const platform::ui::MouseEvent& event)
{
    // The base class sees the event first, then the row changes its look.
    View::mouseEntered(event);
    setHighlight(true);
}

void MenuItemWithIndicatorView::mouseExited(const platform::ui::MouseEvent& event)
{
    View::mouseExited(event);
    setHighlight(false);
}

void MenuItemWithIndicatorView::setHighlight(bool highlight)
{
    m_highlight = highlight;
    applyAppearance();
}

void MenuItemWithIndicatorView::applyAppearance()
{
    platform::ui::View* indicator = m_indicatorView.get();
    platform::ui::TextField* title = m_menuTitle.get();
    if (m_highlight) {
        // Made fully opaque, whatever alpha the system colour brings.
        layer().setBackgroundColor(Color::system(SystemColor::SelectedMenuItem).withAlpha(1.0));
        if (title)
            title->setTextColor(Color::system(SystemColor::SelectedMenuItemText));
        if (indicator)
            indicator->layer().setBackgroundColor(m_indicatorHighlightColor);
    } else {
        // Disabled too: leaving the item takes its hover look away.
        layer().setBackgroundColor(std::nullopt);
        if (title)
            title->setTextColor(Color::system(m_disabled ? SystemColor::DisabledControlText : SystemColor::Label));
        if (indicator)
            indicator->layer().setBackgroundColor(m_indicatorColor);
    }
    setNeedsDisplay();
}

// The dot is centred in height, (22 - 10) / 2 = 6 from the edge, and spans x 14 to 24. The title
// begins at 32 and ends 8 before the right edge: at a width of 200 it runs from 32 to 192.
std::unique_ptr<MenuItemWithIndicatorView> makeMenuItemWithIndicatorView(const QString& title, double width)
{
    constexpr double height = 22;
    constexpr double indicatorSize = 10;
    auto view = std::make_unique<MenuItemWithIndicatorView>(Rect(0, 0, width, height));
    auto& indicator = view->addSubview(std::make_unique<platform::ui::View>(
        Rect(14, (height - indicatorSize) / 2, indicatorSize, indicatorSize)));
    auto field = std::make_unique<platform::ui::TextField>();
    field->setFrame(Rect(32, 3, width - 40, 16));
    field->setStringValue(title);
    field->setEditable(false);
    field->setBordered(false);
    auto& titleField = view->addSubview(std::move(field));
    // Both setters come before awakeFromNib, or the indicator would get neither its colour nor its
    // rounding there. The row owns the two views as subviews.
    view->setIndicatorView(&indicator);
    view->setMenuTitle(&titleField);
    view->awakeFromNib();
    return view;
}

} // namespace quillory
