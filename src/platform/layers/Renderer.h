#pragma once

#include "platform/graphics/Geometry.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <optional>
#include <vector>

namespace platform::layers {

class Layer;

// Paints a layer tree with QPainter. The root is drawn at its frame in its superlayer's
// space (a window's root: the window's y-up content space).
class Renderer {
public:
    // `painter` paints a target of `targetHeight` logical pixels in Qt's y-down space (a
    // window's backing store; its device pixel ratio is the painter's). Only `dirty`
    // (y-up, the root's superlayer space) is repainted; empty = everything.
    static void render(QPainter& painter, const Layer& root, double targetHeight,
                       const std::vector<graphics::Rect>& dirty = {});

    // The tree drawn into a new image of `area` (default: the root's frame) at `scale`
    // device pixels per point; the image's device pixel ratio is `scale`.
    static QImage renderToImage(const Layer& root, double scale = 1.0,
                                std::optional<graphics::Rect> area = std::nullopt,
                                QColor background = Qt::transparent);

    // Qt's raster engine hands a fill of many spans to the global thread pool in pieces and
    // waits for them; for repaints as small as a moving oval and line the hand-offs cost
    // more CPU than the fill. This leaves the pool one thread, so a fill is handed over
    // once (the pixels are the same). Once, after the application object exists.
    static void limitPaintThreads();

    // Frees the images and planes kept on this thread between repaints (while nothing
    // is shown that needs them); the next repaint makes them again.
    static void releaseScratchMemory();

    // Draws outlines of every layer's bounds (a debugging aid); QUILLORY_DEBUG_OUTLINES=1
    // switches it on at start.
    static void setDebugOutlines(bool on);
};

} // namespace platform::layers
