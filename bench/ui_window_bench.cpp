// Layout and repaint costs of the view tree: a constraint pass over a settings-sized
// tree, and one pointer-move step of a drag on a full-HD window (move a small view,
// lay out, repaint only what changed).
#include "BenchSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::Rect;
using platform::graphics::Size;

namespace {

// The constraints in BM_ConstraintLayout give no width or height, so a view's size has to come
// from this intrinsic 120 x 17.
class Sized : public View {
public:
    Size intrinsicContentSize() const override { return {120, 17}; }
};

// Rows of label + field pinned by leading/trailing/top constraints.
void BM_ConstraintLayout(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    View root(Rect(0, 0, 398, 40.0 * rows));
    View* previous = nullptr;
    for (int i = 0; i < rows; ++i) {
        View& label = root.addSubview(std::make_unique<Sized>());
        View& field = root.addSubview(std::make_unique<Sized>());
        // Without this a view's own frame would be turned into constraints as well and could clash
        // with the five given below.
        for (View* v : {&label, &field})
            v->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Worked through: a label spans x 20 to 140 and its field 148 to 268, inside the limit of
        // 378 (398 - 20); the label tops are 20, then 20 + 17 + 12 = 49.
        Constraint::activate({label.leadingAnchor().constraintEqualTo(root.leadingAnchor(), 20),
            field.leadingAnchor().constraintEqualTo(label.trailingAnchor(), 8),
            field.trailingAnchor().constraintLessThanOrEqualTo(root.trailingAnchor(), -20),
            previous ? label.topAnchor().constraintEqualTo(previous->bottomAnchor(), 12) : label.topAnchor().constraintEqualTo(root.topAnchor(), 20),
            field.centerYAnchor().constraintEqualTo(label.centerYAnchor())});
        previous = &label;
    }
    for (auto _ : state) {
        // Marked again in each pass, since a tree already laid out would leave the call below
        // nothing to do.
        root.setNeedsLayout();
        root.layoutSubtreeIfNeeded();
        benchmark::DoNotOptimize(previous->frame());
    }
    state.SetLabel(std::to_string(rows * 5) + " constraints");
}
BENCHMARK(BM_ConstraintLayout)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_DragMoveRepaint(benchmark::State& state)
{
    Window window(Rect(0, 0, 1920, 1080), WindowStyle::borderless);
    window.setBackgroundColor(Color::clear());
    window.setOpaque(false);
    window.setContentView(std::make_unique<View>());
    View& oval = window.contentView()->addSubview(std::make_unique<View>(Rect(100, 100, 40, 40)));
    oval.layer().setBackgroundColor(Color(0.2, 0.5, 1, 1));
    oval.layer().setCornerRadius(20);
    window.orderFront();
    // The window's first paint is done before the loop, so that it stays out of the timing.
    QCoreApplication::processEvents();
    window.displayIfNeeded();
    double x = 100;
    for (auto _ : state) {
        // Climbs in steps of 3 to 1702, then starts over at 100, so the 40-wide oval stays inside
        // the 1920 of the window.
        x = x > 1700 ? 100 : x + 3;
        oval.setFrameOrigin({x, 300});
        window.displayIfNeeded();
    }
    state.SetLabel("repainted " + std::to_string(int(window.lastRepaintedRect().width())) + "x" +
        std::to_string(int(window.lastRepaintedRect().height())));
    window.orderOut();
}
BENCHMARK(BM_DragMoveRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Comes before the application object, since Qt picks its platform plugin while that is
    // constructed.
    bench::preferOffscreen();
    QGuiApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
