/*
 * Shows a scrolling column of equal-height rows and keeps views for the visible ones alone.
 * Changes of size, inset or offset end in tile(), which drops views that left, asks the delegate
 * for rows that entered and sets the frames; reloadData() asks again for each visible row. Both
 * share m_rowViews, the binding of row to view, and finish with sweep(), which recycles subviews
 * bound to no row. A removed row's view waits in m_fading, outside that binding, until its fade
 * ends.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/layers/Animation.h"
#include "platform/layers/Layer.h"
#include "platform/layers/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

using graphics::Rect;

namespace {
constexpr double fadeOutDuration = 0.25;
constexpr double indicatorDuration = 0.8;
// How long the scroll bar stays after the last scroll.
constexpr double scrollingIndicatorDuration = 0.6;
constexpr double knobWidth = 5;
constexpr double knobMargin = 2;
// Keeps the knob visible in a long list; a shorter track still limits it.
constexpr double minimumKnobLength = 20;
const QString fadeKey = QStringLiteral("tableRowFadeOut");
} // namespace

TableView::TableView(const Rect& frame)
    : View(frame)
{
    // Rows at the edges may lie partly outside the bounds and must be cut off there.
    layer().setMasksToBounds(true);
    // Dark with a light rim, so it shows on light rows and on dark ones alike.
    m_scroller = layers::Layer::make();
    m_scroller->setBackgroundColor(graphics::Color(0, 0, 0, 0.45));
    m_scroller->setBorderColor(graphics::Color(1, 1, 1, 0.5));
    m_scroller->setBorderWidth(1);
    m_scroller->setCornerRadius(knobWidth / 2);
    m_scroller->setHidden(true);
    layer().addSublayer(m_scroller);
}

TableView::~TableView()
{
}

// Registering an identifier again replaces the factory but leaves the views already pooled under
// it in use.
void TableView::registerFactory(const QString& identifier, Factory factory)
{
    m_factories[identifier] = std::move(factory);
}

View* TableView::makeView(const QString& identifier)
{
    // The row's own view comes before the pool and the factory. It is handed out once, so a second
    // request for the same row gets another view.
    if (m_reloadCandidate && m_reloadCandidate->identifier() == identifier) {
        View* view = m_reloadCandidate;
        m_reloadCandidate = nullptr;
        return view;
    }
    auto pooled = m_pool.find(identifier);
    if (pooled != m_pool.end() && !pooled->second.empty()) {
        std::unique_ptr<View> view = std::move(pooled->second.back());
        pooled->second.pop_back();
        // A view hidden in its earlier use must show again. Nothing else is reset here, so the
        // delegate has to refill the rest.
        view->setHidden(false);
        return &addSubview(std::move(view));
    }
    auto factory = m_factories.find(identifier);
    if (factory == m_factories.end() || !factory->second)
        return nullptr;
    std::unique_ptr<View> view = factory->second();
    if (!view)
        return nullptr;
    // recycle() files the view in the pool by this identifier.
    view->setIdentifier(identifier);
    return &addSubview(std::move(view));
}

void TableView::setRowHeight(double height)
{
    // The visible-row calculations divide by the height, so it must not reach zero.
    m_rowHeight = std::max(1.0, height);
    tile();
}

void TableView::setTopInset(double inset)
{
    m_topInset = std::max(0.0, inset);
    tile();
}

void TableView::setFrame(const Rect& frame)
{
    // The new bounds must be in place first, as the clamping below reads them.
    View::setFrame(frame);
    scrollToOffset(m_scrollOffset); // clamps and tiles for the new height
}

Rect TableView::frameOfRow(int row) const
{
    // With a height of 300, an inset of 20, rows of 50 and offset 0, row 0 spans y 230 to 280; an
    // offset of 30 lifts it to 260 to 310.
    const double top = bounds().height() - m_topInset - row * m_rowHeight + m_scrollOffset;
    return Rect(0, top - m_rowHeight, bounds().width(), m_rowHeight);
}

int TableView::firstVisibleRow() const
{
    if (m_rows == 0)
        return 0;
    // Counted from the view's top edge, so rows passing beneath the inset keep their views. Offset
    // 120 with inset 20 and rows of 50 gives 100 / 50, row 2.
    const double y = std::max(0.0, m_scrollOffset - m_topInset);
    return std::clamp(int(std::floor(y / m_rowHeight)), 0, m_rows - 1);
}

int TableView::lastVisibleRow() const
{
    if (m_rows == 0)
        return -1;
    // The content position at the bottom edge. Offset 120, inset 20 and height 300 give 400; with
    // rows of 50 that is row 7, since row 8 would only begin at the edge. At 0 or less the inset
    // fills the view, and -1 makes the loops over visible rows empty.
    const double y = m_scrollOffset - m_topInset + bounds().height();
    if (y <= 0)
        return -1;
    return std::clamp(int(std::ceil(y / m_rowHeight)) - 1, 0, m_rows - 1);
}

double TableView::maximumScrollOffset() const
{
    // Ten rows of 50 with an inset of 20 in a height of 300 can scroll by 220; content that fits
    // gives 0.
    return std::max(0.0, m_topInset + m_rows * m_rowHeight - bounds().height());
}

void TableView::scrollToOffset(double offset)
{
    m_scrollOffset = std::clamp(offset, 0.0, maximumScrollOffset());
    tile();
}

void TableView::scrollRowToVisible(int row)
{
    if (row < 0 || row >= m_rows)
        return;
    const double rowTop = m_topInset + row * m_rowHeight;
    const double rowBottom = rowTop + m_rowHeight;
    // The inset area stays covered (a title bar lies over it).
    if (rowTop - m_topInset < m_scrollOffset)
        scrollToOffset(rowTop - m_topInset);
    else if (rowBottom > m_scrollOffset + bounds().height())
        scrollToOffset(rowBottom - bounds().height());
}

void TableView::flashScrollers()
{
    showScrollers(indicatorDuration);
}

void TableView::showScrollers(double duration)
{
    if (maximumScrollOffset() <= 0)
        return;
    // This time also serves as a token for the call: the timer compares it for equality, and any
    // value above 0 means the indicator is shown.
    const double until = foundation::Clock::current().monotonic() + duration;
    m_indicatorUntil = until;
    placeScroller();
    // Owned, so the hiding stops with the view.
    m_indicatorTimer = foundation::Timer::singleShot(duration, [this, until](foundation::Timer&) {
        // A later call has extended the display, and its own timer will do the hiding.
        if (m_indicatorUntil != until)
            return;
        m_indicatorUntil = 0;
        placeScroller();
    });
}

Rect TableView::scrollIndicatorFrame() const
{
    const double maximum = maximumScrollOffset();
    if (m_indicatorUntil <= 0 || maximum <= 0)
        return {};
    // The track runs below the inset, beside the rows it scrolls.
    const double track = bounds().height() - m_topInset - 2 * knobMargin;
    const double content = m_rows * m_rowHeight;
    // The knob's share of the track is the track's share of the content: a track of 276 over 500
    // points of rows gives about 152. The lower limit shrinks with a track under 20, because
    // std::clamp needs its limits in order.
    const double knob = std::clamp(track * (track / content), std::min(minimumKnobLength, track), track);
    // In y-up coordinates the knob starts at the track's top for offset 0 and rests on its bottom
    // at the maximum.
    const double top = knobMargin + track - (m_scrollOffset / maximum) * (track - knob);
    return Rect(bounds().width() - knobWidth - knobMargin, top - knob, knobWidth, knob);
}

void TableView::placeScroller()
{
    const Rect knob = scrollIndicatorFrame();
    m_scroller->setHidden(knob.isEmpty());
    if (knob.isEmpty())
        return;
    m_scroller->setFrame(knob);
    // Row views added since would cover the scroller, so it is put last again.
    if (layer().sublayers().back() != m_scroller)
        layer().addSublayer(m_scroller);
}

void TableView::scrollWheel(const ScrollWheelEvent& event)
{
    // An event without vertical movement is passed on as well. At either end of the list the event
    // is still consumed, and the offset just stays clamped.
    if (maximumScrollOffset() <= 0 || event.scrollingDeltaY == 0) {
        View::scrollWheel(event);
        return;
    }
    const double points = event.hasPreciseScrollingDeltas ? event.scrollingDeltaY : event.scrollingDeltaY * lineScroll;
    // A positive delta moves towards the top, which lowers the offset.
    scrollBy(-points);
    showScrollers(scrollingIndicatorDuration);
}

View* TableView::viewFromDelegate(int row)
{
    // A row without a view still takes up its space in the list.
    if (!m_viewForRow)
        return nullptr;
    return m_viewForRow(*this, row);
}

void TableView::recycle(View& view)
{
    std::unique_ptr<View> owned = view.removeFromSuperview();
    if (!owned)
        return;
    const QString identifier = owned->identifier();
    // Without a registered identifier no makeView() call could match the view to a factory, so it
    // is deleted on a later turn instead of pooled.
    if (identifier.isEmpty() || !m_factories.count(identifier)) {
        foundation::deleteLater(std::move(owned));
        return;
    }
    m_pool[identifier].push_back(std::move(owned));
}

void TableView::sweep()
{
    // Collected first, because recycling changes the list of subviews being walked. Strays include
    // views the delegate made but did not return, and any subview other code added to the table.
    std::vector<View*> stray;
    for (const auto& subview : subviews()) {
        View* v = subview.get();
        const bool bound = std::any_of(m_rowViews.begin(), m_rowViews.end(), [v](auto& e) { return e.second == v; });
        const bool fading = std::find(m_fading.begin(), m_fading.end(), v) != m_fading.end();
        if (!bound && !fading)
            stray.push_back(v);
    }
    for (View* v : stray)
        recycle(*v);
}

void TableView::tile()
{
    const int first = firstVisibleRow();
    const int last = lastVisibleRow();
    // Rows out of sight go first, so the views they leave in the pool can serve the rows entering
    // at the other end.
    for (auto it = m_rowViews.begin(); it != m_rowViews.end();) {
        if (it->first < first || it->first > last || it->first >= m_rows) {
            View* v = it->second;
            it = m_rowViews.erase(it);
            recycle(*v);
        } else {
            ++it;
        }
    }
    for (int row = first; row <= last; ++row) {
        // A bound row is not asked for again, so changed content shows only after reloadData().
        if (m_rowViews.count(row))
            continue;
        if (View* v = viewFromDelegate(row))
            m_rowViews[row] = v;
    }
    sweep();
    placeRows();
}

void TableView::placeRows()
{
    for (auto& [row, view] : m_rowViews)
        view->setFrame(frameOfRow(row));
    placeScroller();
}

void TableView::reloadData()
{
    m_rows = m_rowCount ? std::max(0, m_rowCount(*this)) : 0;
    // Fewer rows may end above the old offset, and the visible range below depends on it.
    m_scrollOffset = std::clamp(m_scrollOffset, 0.0, maximumScrollOffset());
    std::map<int, View*> previous;
    // The old views stay subviews but lose their binding. Those not returned again are swept up
    // afterwards: if rows 0 to 5 were visible and 3 remain, the views of 3 to 5 go.
    previous.swap(m_rowViews);
    const int first = firstVisibleRow();
    const int last = lastVisibleRow();
    for (int row = first; row <= last; ++row) {
        auto old = previous.find(row);
        m_reloadCandidate = old != previous.end() ? old->second : nullptr;
        View* v = viewFromDelegate(row);
        // Cleared even when the delegate did not take it, so it cannot reach another row.
        m_reloadCandidate = nullptr;
        if (v)
            m_rowViews[row] = v;
    }
    sweep();
    placeRows();
}

View* TableView::viewAtRow(int row, bool make)
{
    if (row < 0 || row >= m_rows)
        return nullptr;
    if (auto it = m_rowViews.find(row); it != m_rowViews.end())
        return it->second;
    if (!make)
        return nullptr;
    // Scrolling tiles the table, which makes the view. A row already wholly in sight causes no
    // scrolling, so if the delegate gave it no view the result is null.
    scrollRowToVisible(row);
    auto it = m_rowViews.find(row);
    return it != m_rowViews.end() ? it->second : nullptr;
}

int TableView::rowForView(const View& view) const
{
    // Climbs from the view to the table; a fading view is bound to no row and gives -1.
    for (const View* v = &view; v && v != this; v = v->superview()) {
        for (const auto& [row, rowView] : m_rowViews)
            if (rowView == v)
                return row;
    }
    return -1;
}

std::vector<int> TableView::rowsWithViews() const
{
    std::vector<int> rows;
    for (const auto& entry : m_rowViews)
        rows.push_back(entry.first);
    return rows;
}

void TableView::enumerateAvailableRowViews(const std::function<void(View&, int)>& fn) const
{
    const auto rows = m_rowViews; // the callback may change the table
    for (const auto& [row, view] : rows)
        fn(*view, row);
}

void TableView::removeRow(int row, bool fade)
{
    if (row < 0 || row >= m_rows)
        return;
    View* removed = nullptr;
    std::map<int, View*> shifted;
    // Later views keep their content and move down one key: removing row 5 from 4, 5, 6 leaves 4
    // and the old 6 as 5.
    for (const auto& [r, v] : m_rowViews) {
        if (r == row)
            removed = v;
        else
            shifted[r > row ? r - 1 : r] = v;
    }
    m_rowViews.swap(shifted);
    --m_rows;
    if (removed) {
        // Listed before tile() runs, or its sweep would take the view away in mid-fade.
        m_fading.push_back(removed);
        auto finish = foundation::guarded(this, [this, removed] {
            // Looked up by address before the view is touched, since a view no longer listed may
            // be gone.
            auto it = std::find(m_fading.begin(), m_fading.end(), removed);
            if (it == m_fading.end())
                return;
            m_fading.erase(it);
            // The view may be the sender of the event that removed it: it goes on a
            // later turn, and never back into the pool.
            if (auto owned = removed->removeFromSuperview())
                foundation::deleteLater(std::move(owned));
        });
        if (fade) {
            auto animation = layers::BasicAnimation::make(layers::AnimatableProperty::Opacity);
            animation->setToValue(0.0);
            animation->setDuration(fadeOutDuration);
            animation->setTimingFunction(layers::TimingFunction::easeInEaseOut());
            // The view is removed whatever the completion flag says.
            animation->setCompletion([finish](layers::Animation&, bool) { finish(); });
            removed->layer().addAnimation(animation, fadeKey);
        } else {
            finish();
        }
    }
    // With one row fewer the maximum may drop below the current offset.
    m_scrollOffset = std::clamp(m_scrollOffset, 0.0, maximumScrollOffset());
    tile();
}

} // namespace platform::ui
