#pragma once

#include "platform/ui/View.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform::foundation {
class Timer;
}

namespace platform::ui {

// A one-column list of fixed-height rows in a scroll area. Row views exist only for the
// rows that are visible; they are made by identifier and reused when a row scrolls out
// (a view whose identifier was cleared is never handed out again). The row count is
// pulled from a callback on every reload, never stored by a data source. The wheel and
// the touchpad scroll it; an overlay scroll bar shows while it scrolls and when flashed.
class TableView : public View {
public:
    using RowCount = std::function<int(TableView&)>;
    // The delegate's view for a row: one from makeView(), filled for the row, or none.
    using ViewForRow = std::function<View*(TableView&, int row)>;
    using Factory = std::function<std::unique_ptr<View>()>;

    explicit TableView(const graphics::Rect& frame = {});
    ~TableView() override;

    void setRowCountProvider(RowCount provider) { m_rowCount = std::move(provider); }
    void setViewForRow(ViewForRow delegate) { m_viewForRow = std::move(delegate); }
    void registerFactory(const QString& identifier, Factory factory);
    // A reused view with this identifier, or a new one from its factory; nullptr when
    // the identifier has no factory. During a reload the row being filled gets back its
    // own view, so animations and edits in it survive.
    // The table owns the view.
    View* makeView(const QString& identifier);

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    // Space above the first row (a title bar lies over it).
    double topInset() const { return m_topInset; }
    void setTopInset(double inset);

    int numberOfRows() const { return m_rows; }
    // Counts the rows again and refills the visible ones; the views of rows that remain
    // are kept.
    void reloadData();
    // The view of a visible row; with `make`, one is made for any row (scrolled to it
    // first when it is out of sight). nullptr for a row that does not exist.
    View* viewAtRow(int row, bool make);
    // The row of a row view or of a view inside one, else -1.
    int rowForView(const View& view) const;
    // The rows with views, in order.
    std::vector<int> rowsWithViews() const;
    void enumerateAvailableRowViews(const std::function<void(View& rowView, int row)>& fn) const;

    // Takes the row out at once and fades its view out; later rows move up. A row
    // that does not exist is ignored.
    void removeRow(int row, bool fade = true);
    // Views still fading out (tests).
    std::size_t fadingViewCount() const { return m_fading.size(); }

    // Scrolling: the offset of the content from the top, 0 at the top.
    double scrollOffset() const { return m_scrollOffset; }
    void scrollToOffset(double offset);
    void scrollBy(double delta) { scrollToOffset(m_scrollOffset + delta); }
    void scrollRowToVisible(int row);
    double maximumScrollOffset() const;
    // Shows the scroll indicator briefly.
    void flashScrollers();
    bool scrollIndicatorShown() const { return m_indicatorUntil > 0; }
    // The overlay scroll bar's knob, in the table's coordinates; empty while hidden.
    graphics::Rect scrollIndicatorFrame() const;
    // Points scrolled by one line of a wheel without precise deltas.
    static constexpr double lineScroll = 24;

    // Scrolls by the event's deltas; a table with nothing to scroll passes it on.
    void scrollWheel(const ScrollWheelEvent& event) override;

    // The frame a row takes in the table's own coordinates (y-up).
    graphics::Rect frameOfRow(int row) const;

    void setFrame(const graphics::Rect& frame) override;

private:
    int firstVisibleRow() const;
    int lastVisibleRow() const;
    // Makes views for newly visible rows and recycles the ones out of sight.
    void tile();
    View* viewFromDelegate(int row);
    void recycle(View& view);
    // Recycles every subview that is neither a row's nor fading.
    void sweep();
    void placeRows();
    // Keeps the scroller above the rows, where it shows the offset.
    void placeScroller();
    void showScrollers(double duration);

    RowCount m_rowCount;
    ViewForRow m_viewForRow;
    std::map<QString, Factory> m_factories;
    std::map<QString, std::vector<std::unique_ptr<View>>> m_pool;
    std::map<int, View*> m_rowViews;
    std::vector<View*> m_fading;
    // During a reload: the view the row being filled had.
    View* m_reloadCandidate = nullptr;
    int m_rows = 0;
    double m_rowHeight = 71;
    double m_topInset = 0;
    double m_scrollOffset = 0;
    double m_indicatorUntil = 0;
    std::shared_ptr<layers::Layer> m_scroller;
    std::unique_ptr<foundation::Timer> m_indicatorTimer;
};

} // namespace platform::ui
