#pragma once

#include "platform/layers/FrameClock.h"

#include <functional>

namespace quillory {

// Calls a block once per display frame on the main thread, between a start and a stop.
// Each instance has its own frame clock, stopped when it is destroyed, so no call comes
// after a stop and a hidden line stays hidden.
class LineLayerAnimation {
public:
    using Block = std::function<void()>;

    LineLayerAnimation() = default;
    virtual ~LineLayerAnimation() { stopDisplayLink(); }
    LineLayerAnimation(const LineLayerAnimation&) = delete;
    LineLayerAnimation& operator=(const LineLayerAnimation&) = delete;

    // Stores the block and starts the frame callbacks (a running link keeps running
    // with the new block).
    void startDisplayLinkWithBlock(Block block);
    void startDisplayLink();
    // Does nothing when nothing runs.
    void stopDisplayLink();
    bool isRunning() const { return m_running; }

    void redrawIfNeeded();
    void redraw();

    const Block& animationBlock() const { return m_animationBlock; }
    void setAnimationBlock(Block block) { m_animationBlock = std::move(block); }

private:
    Block m_animationBlock;
    platform::layers::FrameClock m_frameClock;
    bool m_running = false;
    bool m_redraw = false;
};

} // namespace quillory
