/*
 * Checks how a scrolling table keeps views for its visible rows, reuses them, and handles reloads,
 * row removal and scroll limits. The fixture supplies a row count and a cell factory through
 * callbacks and loads the table; the tests then read back what those callbacks recorded. Time
 * comes from a manual clock, so a fade ends when a test advances it.
 */
#include "platform/ui/TableView.h"

#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using platform::graphics::Rect;

namespace {

class TableViewTest : public testsupport::ManualClockTest {
protected:
    int rows = 1000;
    int made = 0;
    std::vector<int> filled;
    // Declared last, so it is destroyed before the counters that its callbacks reach through this.
    std::unique_ptr<TableView> table = std::make_unique<TableView>(Rect(0, 0, 320, 257));

    void SetUp() override
    {
        table->setTopInset(40);
        table->registerFactory("cell", [this] {
            ++made;
            return std::make_unique<View>();
        });
        // Asked again on reload, so a test changes rows and then calls reloadData().
        table->setRowCountProvider([this](TableView&) { return rows; });
        table->setViewForRow([this](TableView& t, int row) {
            filled.push_back(row);
            return t.makeView("cell");
        });
        table->reloadData();
    }

    void settle()
    {
        clock.advance(1.0);
        clock.runPosted();
    }
};

} // namespace

TEST_F(TableViewTest, OnlyVisibleRowsHaveViews)
{
    // 257 points less the 40-point inset show rows 0 to 3 (the last one in part).
    EXPECT_EQ(table->rowsWithViews(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(made, 4);
    EXPECT_EQ(table->frameOfRow(0), Rect(0, 257 - 40 - 71, 320, 71));
    EXPECT_EQ(table->viewAtRow(0, false)->frame(), table->frameOfRow(0));
    EXPECT_EQ(table->viewAtRow(500, false), nullptr);
}

TEST_F(TableViewTest, ScrollingReusesViewsInsteadOfMakingNewOnes)
{
    table->scrollToOffset(71 * 100);
    // Row 99 spans 40 + 99 * 71 = 7069 to 7140 in the content, so the offset 7100 cuts through it,
    // while row 98 ends at 7069 and is out. Rows 99 to 103 then show, which takes five views.
    EXPECT_EQ(table->rowsWithViews().front(), 99);
    EXPECT_LE(table->rowsWithViews().size(), 5u);
    table->scrollToOffset(71 * 400);
    table->scrollToOffset(0);
    EXPECT_LE(made, 5);
    EXPECT_EQ(table->subviews().size(), table->rowsWithViews().size());
}

TEST_F(TableViewTest, ReloadKeepsTheViewsOfRowsThatRemain)
{
    View* first = table->viewAtRow(0, false);
    View* second = table->viewAtRow(1, false);
    filled.clear();
    rows = 2;
    table->reloadData();
    EXPECT_EQ(table->viewAtRow(0, false), first);
    EXPECT_EQ(table->viewAtRow(1, false), second);
    // Kept rows are filled again, and makeView() must hand back the view the row already had.
    EXPECT_EQ(filled, (std::vector<int>{0, 1}));
    EXPECT_EQ(table->rowsWithViews().size(), 2u);
    EXPECT_EQ(table->numberOfRows(), 2);
}

TEST_F(TableViewTest, AViewWhoseIdentifierWasClearedIsNeverHandedOutAgain)
{
    View* first = table->viewAtRow(0, false);
    first->setIdentifier(QString());
    rows = 0;
    table->reloadData();
    settle();
    rows = 1000;
    table->reloadData();
    for (int row : table->rowsWithViews())
        EXPECT_NE(table->viewAtRow(row, false)->identifier(), QString());
    // Four views from the first load plus one: three go back into use and the cleared one has to
    // be replaced.
    EXPECT_EQ(made, 5);
}

TEST_F(TableViewTest, RemovedRowFadesOutAndLaterRowsMoveUp)
{
    View* removed = table->viewAtRow(1, false);
    View* third = table->viewAtRow(2, false);
    table->removeRow(1);
    // The table lowers its own count here; rows still says 1000.
    EXPECT_EQ(table->numberOfRows(), 999);
    EXPECT_EQ(table->viewAtRow(1, false), third);
    EXPECT_EQ(third->frame(), table->frameOfRow(1));
    EXPECT_EQ(table->fadingViewCount(), 1u);
    EXPECT_EQ(removed->superview(), table.get()) << "stays until the fade ends";

    settle();
    EXPECT_EQ(table->fadingViewCount(), 0u);
    for (const auto& subview : table->subviews())
        EXPECT_NE(subview.get(), removed);

    // Rows that do not exist are ignored.
    table->removeRow(5000);
    table->removeRow(-1);
    EXPECT_EQ(table->numberOfRows(), 999);
}

TEST_F(TableViewTest, ScrollToRowMakesItVisibleAndFindsRowsOfDescendants)
{
    View* row40 = table->viewAtRow(40, true);
    ASSERT_NE(row40, nullptr);
    const Rect frame = row40->frame();
    EXPECT_GE(frame.minY(), 0);
    EXPECT_LE(frame.maxY(), 257);
    View& inner = row40->addSubview(std::make_unique<View>());
    // A view nested inside a row counts as that row's, and one outside the table gives -1.
    EXPECT_EQ(table->rowForView(inner), 40);
    View stranger;
    EXPECT_EQ(table->rowForView(stranger), -1);

    table->scrollRowToVisible(0);
    EXPECT_EQ(table->scrollOffset(), 0);
    EXPECT_EQ(table->viewAtRow(0, false)->frame(), Rect(0, 146, 320, 71));
}

TEST_F(TableViewTest, ScrollingStopsAtTheEnds)
{
    rows = 4;
    table->reloadData();
    table->scrollBy(1000);
    // The content is 40 + 284 = 324 points high, so it can scroll by 67. With three rows it is
    // 253, less than 257, and the reload itself must pull the offset back to 0.
    EXPECT_EQ(table->scrollOffset(), 40 + 4 * 71 - 257);
    rows = 3; // everything fits: no scrolling
    table->reloadData();
    EXPECT_EQ(table->scrollOffset(), 0);
    table->scrollBy(10);
    EXPECT_EQ(table->scrollOffset(), 0);
    table->scrollBy(-5000);
    EXPECT_EQ(table->scrollOffset(), 0);
}
