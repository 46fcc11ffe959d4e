// The shaped fallback of the drag panel (no compositor): each pointer move rebuilds the
// window's shape, either from the oval and the line back to the icon as geometry
// (ShapeRegion) or from the pixels the move repainted (PaintedShape, what the panel
// uses). Measured on a 1920 x 1080 screen.
#include "platform/x11/PaintedShape.h"
#include "platform/x11/ShapeRegion.h"

#include <QImage>
#include <QPainter>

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

// The panel's pixels after a move: a line from the icon and the oval at its end; the
// move repainted the line's bounding box.
void BM_PaintedShapeForOneMove(benchmark::State& state)
{
    const double length = double(state.range(0));
    const QPointF icon(1907, 12);
    const QPointF oval = icon + QPointF(-length * 0.6, length * 0.8);
    QImage pixels(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    {
        QPainter p(&pixels);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 0, 180), 2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(icon, oval);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 230));
        p.drawEllipse(oval, 11, 11);
    }
    const QRect repainted = QRectF(icon, oval).normalized().adjusted(-14, -14, 14, 14).toAlignedRect();
    platform::x11::PaintedShape shape;
    shape.reset(1920, 1080);
    shape.update(pixels, pixels.rect());
    std::size_t rects = 0;
    for (auto _ : state) {
        shape.update(pixels, repainted);
        auto out = shape.rects();
        rects = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rects"] = double(rects);
    state.counters["repaintedPixels"] = double(repainted.width()) * repainted.height();
}

} // namespace

BENCHMARK(BM_PaintedShapeForOneMove)->Arg(500)->Arg(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeForOneMove)->Arg(100)->Arg(600)->Arg(1500)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
