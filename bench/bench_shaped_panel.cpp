// The shaped fallback of the drag panel (no compositor): each pointer move rebuilds the
// window's shape from the oval and the line back to the icon. Measured across a
// 1920 x 1080 screen, the longest line the panel can draw.
#include "platform/x11/ShapeRegion.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_ShapeForOneMove(benchmark::State& state)
{
    const double length = double(state.range(0));
    // From the tray icon at the top right, down and to the left.
    const double x0 = 1907, y0 = 12;
    const double x1 = x0 - length / std::sqrt(2.0), y1 = y0 + length / std::sqrt(2.0);
    std::size_t rects = 0;
    for (auto _ : state) {
        platform::x11::ShapeRegion region;
        region.addSegment(x0, y0, x1, y1, 3);
        region.addDisc(x1, y1, 11.5);
        auto out = region.rects();
        rects = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rects"] = double(rects);
}

} // namespace

BENCHMARK(BM_ShapeForOneMove)->Arg(100)->Arg(600)->Arg(1500)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
