#include "statusitem/LineLayerAnimation.h"

namespace quillory {

void LineLayerAnimation::startDisplayLinkWithBlock(Block block)
{
    m_running = true;
    m_redraw = true;
    m_animationBlock = std::move(block);
    startDisplayLink();
}

void LineLayerAnimation::startDisplayLink()
{
    m_running = true;
    m_redraw = true;
    // The frame clock already calls on the main thread: no hop needed.
    m_frameClock.start([this](double) { redrawIfNeeded(); });
}

void LineLayerAnimation::stopDisplayLink()
{
    if (!m_running)
        return;
    m_frameClock.stop();
    m_running = false;
    m_redraw = false;
}

void LineLayerAnimation::redrawIfNeeded()
{
    if (m_redraw)
        redraw();
}

void LineLayerAnimation::redraw()
{
    if (m_animationBlock) {
        // The block may stop or restart us; keep it alive through the call.
        Block block = m_animationBlock;
        block();
    }
}

} // namespace quillory
