// The timer popover's one-second refresh with 1,000 timers of the local store: the texts
// and clocks of the rows that have views, and the window's repaint of what changed.
#include "BenchSupport.h"
#include "model/CoreDataDataModel.h"
#include "model/DataModelManager.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/usernotifications/UserNotificationCenter.h"
#include "timerlist/TableViewController.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using platform::graphics::Rect;
using namespace quillory;

namespace {

// Shows the timer list in a popover on a manual clock and measures one refresh per turn, followed
// by the repaint. Both benchmarks go through runRefresh(), which builds everything anew and
// differs only in how a turn is set off. PopoverSizer hands the list's size changes on to the
// popover; its pointer is used unchecked, so it must be set before the sizer becomes the list's
// delegate.
struct PopoverSizer : TableViewControllerDelegate {
    platform::ui::Popover* popover = nullptr;
    void tableViewControllerViewDidChangeSize(TableViewController&, platform::graphics::Size size) override
    {
        popover->setContentSize(size);
    }
};

// `advanceWholeSecond`: the clock runs a whole second, so the hands' springs started by
// the previous refresh run their frames too; otherwise only the refresh pass and repaint.
void runRefresh(benchmark::State& state, bool advanceWholeSecond)
{
    // The data folder, clock and notification centre have to be in place before the manager opens
    // its store and takes timers.
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    platform::foundation::ManualClock clock;
    platform::foundation::ScopedClock clockScope(clock);
    platform::usernotifications::UserNotificationCenter center({});
    platform::usernotifications::UserNotificationCenter::setDefaultCenter(&center);
    {
        // The block ends the manager, list and windows while the default centre is still set; only
        // then is it taken away.
        DataModelManager manager([] { return std::make_unique<CoreDataDataModel>(); });
        // Due 90 s apart, from 60 s to 89,970 s. With the 2 s run before the loop, the
        // whole-second benchmark reaches the first due date in its 58th turn.
        for (int i = 0; i < 1000; ++i)
            manager.addTimer(QStringLiteral("timer %1").arg(i), false, clock.now(), clock.now().addSecs(60 + i * 90));
        manager.save();
        manager.sortTimers();
        clock.runPosted();

        TableViewController list;
        list.setDataModel(&manager);
        list.setArrayController(manager.arrayController());
        platform::ui::Popover popover(list);
        popover.setAnimates(false);
        PopoverSizer sizer;
        sizer.popover = &popover;
        list.setDelegate(&sizer);
        platform::ui::Window anchor(Rect(1800, 1058, 21, 22), platform::ui::WindowStyle::borderless);
        anchor.setContentView(std::make_unique<platform::ui::View>(Rect(0, 0, 21, 22)));
        popover.showRelativeToRect(anchor.contentView()->bounds(), *anchor.contentView(), platform::ui::PopoverEdge::Below);
        // Gets the opening and its first paint done before the loop, so they do not count as a
        // refresh.
        clock.advance(2.0);
        popover.window().displayIfNeeded();

        double area = 0;
        std::size_t rows = 0;
        int n = 0;
        for (auto _ : state) {
            if (advanceWholeSecond) {
                clock.advance(1.0);
            } else {
                // The clock stands still here, so the pass is called directly and the tasks it
                // posted are run by hand.
                list.updateTableViewData();
                clock.runPosted();
            }
            popover.window().displayIfNeeded();
            // Read right after the paint, as the next one replaces it. The area is that of one
            // rectangle around the repaint.
            const Rect r = popover.window().lastRepaintedRect();
            area += r.width() * r.height();
            rows += list.tableView()->rowsWithViews().size();
            ++n;
        }
        // Averages per turn; max() keeps the divisor from being zero. Rows count when they have a
        // view, whether or not their text changed.
        state.counters["rowsTouched"] = benchmark::Counter(double(rows) / std::max(1, n));
        state.counters["repaintedPixels"] = benchmark::Counter(area / std::max(1, n));
        popover.close();
    }
    platform::usernotifications::UserNotificationCenter::setDefaultCenter(nullptr);
}

void BM_TimerListRefreshPass(benchmark::State& state) { runRefresh(state, false); }
void BM_TimerListOneSecond(benchmark::State& state) { runRefresh(state, true); }

} // namespace

// Counts the processor time of the whole process, so work on other threads is included.
BENCHMARK(BM_TimerListRefreshPass)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimerListOneSecond)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
