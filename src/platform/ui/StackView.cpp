/*
 * Lays out views in a row or column through a set of constraints it owns. Changes to orientation,
 * alignment, spacing or the arranged list end in rebuild(), which discards the whole set and makes
 * a new one from the current state. The arranged list holds plain pointers, so removed subviews
 * must leave it through willRemoveSubview().
 */
#include "platform/ui/StackView.h"

#include <algorithm>

namespace platform::ui {

namespace {

// Just below the content's own hugging, so a stack never stretches what it holds.
constexpr double hugPriority = LayoutPriority::defaultLow - 1;

bool isAcross(LayoutOrientation orientation, LayoutAttribute alignment)
{
    if (orientation == LayoutOrientation::Vertical)
        return alignment == LayoutAttribute::Leading || alignment == LayoutAttribute::CenterX ||
               alignment == LayoutAttribute::Trailing;
    return alignment == LayoutAttribute::Top || alignment == LayoutAttribute::CenterY || alignment == LayoutAttribute::Bottom;
}

LayoutAttribute centred(LayoutOrientation orientation)
{
    return orientation == LayoutOrientation::Vertical ? LayoutAttribute::CenterX : LayoutAttribute::CenterY;
}

} // namespace

// No constraints exist yet; the first rebuild() makes them.
StackView::StackView(LayoutOrientation orientation) : m_orientation(orientation), m_alignment(centred(orientation)) {}

void StackView::setOrientation(LayoutOrientation orientation)
{
    m_orientation = orientation;
    // An alignment left from the other axis has no meaning here: Trailing from a column becomes
    // CenterY in a row.
    if (!isAcross(orientation, m_alignment))
        m_alignment = centred(orientation);
    rebuild();
}

void StackView::setAlignment(LayoutAttribute alignment)
{
    m_alignment = isAcross(m_orientation, alignment) ? alignment : centred(m_orientation);
    rebuild();
}

void StackView::setSpacing(double spacing)
{
    m_spacing = spacing;
    rebuild();
}

void StackView::willRemoveSubview(View& subview)
{
    const auto it = std::find(m_arranged.begin(), m_arranged.end(), &subview);
    // Subviews added without being arranged also come through here and leave the layout as it is.
    if (it == m_arranged.end())
        return;
    // Erased before the rebuild, so that no new constraint names the departing view.
    m_arranged.erase(it);
    rebuild();
}

void StackView::rebuild()
{
    // Deactivated before clear(), while the vector still names the old constraints.
    Constraint::deactivate(m_constraints);
    m_constraints.clear();
    const bool vertical = m_orientation == LayoutOrientation::Vertical;
    const LayoutAttribute start = vertical ? LayoutAttribute::Top : LayoutAttribute::Leading;
    const LayoutAttribute end = vertical ? LayoutAttribute::Bottom : LayoutAttribute::Trailing;
    const LayoutAttribute crossStart = vertical ? LayoutAttribute::Leading : LayoutAttribute::Top;
    const LayoutAttribute crossEnd = vertical ? LayoutAttribute::Trailing : LayoutAttribute::Bottom;
    const LayoutAttribute crossSize = vertical ? LayoutAttribute::Width : LayoutAttribute::Height;
    auto add = [this](View* a, LayoutAttribute aa, LayoutRelation relation, View* b, LayoutAttribute ba, double constant,
                      double priority = LayoutPriority::required) {
        auto c = Constraint::make(a, aa, relation, b, ba, 1, constant);
        c->setPriority(priority);
        m_constraints.push_back(std::move(c));
    };

    // Chains the views along the axis. In a column with spacing 8, heights of 20, 30 and 40 put
    // the tops at 0, 28 and 66, and the final pin makes the stack 106 tall.
    View* previous = nullptr;
    for (View* view : m_arranged) {
        if (previous)
            add(view, start, LayoutRelation::Equal, previous, end, m_spacing);
        else
            add(view, start, LayoutRelation::Equal, this, start, 0);
        // Across: aligned as asked, never outside the stack.
        add(view, m_alignment, LayoutRelation::Equal, this, m_alignment, 0);
        add(view, crossStart, LayoutRelation::GreaterThanOrEqual, this, crossStart, 0);
        add(view, crossEnd, LayoutRelation::LessThanOrEqual, this, crossEnd, 0);
        previous = view;
    }
    // An empty stack gets no pin, so its length along the axis is left to other constraints.
    if (previous)
        add(previous, end, LayoutRelation::Equal, this, end, 0);
    // Pulls the cross size towards 0 at low priority, while the required bounds above hold it
    // open: views 40 and 70 wide in a column give a stack 70 wide.
    auto hug = Constraint::make(this, crossSize, LayoutRelation::Equal, nullptr, LayoutAttribute::NotAnAttribute, 1, 0);
    hug->setPriority(hugPriority);
    m_constraints.push_back(std::move(hug));
    Constraint::activate(m_constraints);
    setNeedsLayout();
}

} // namespace platform::ui
