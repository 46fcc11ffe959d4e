#pragma once

#include "platform/graphics/Color.h"
#include "platform/layers/ShapeLayer.h"

#include <memory>

namespace quillory {

// The menu-bar icon as three filled shape layers under one container layer, coloured
// together. Its users place and size the container; the controller never animates.
class MenubarIconController {
public:
    MenubarIconController();
    virtual ~MenubarIconController() = default;

    platform::graphics::Color color() const { return m_color; }
    // Applied at once to the three shapes.
    virtual void setColor(const platform::graphics::Color& color);

    // Created on first use, the same layer afterwards.
    virtual platform::layers::Layer& menuBarLayer();
    platform::layers::LayerPtr menuBarLayerPtr();

    const std::shared_ptr<platform::layers::ShapeLayer>& circlePathLayer() const { return m_circlePathLayer; }
    const std::shared_ptr<platform::layers::ShapeLayer>& tickPathLayer() const { return m_tickPathLayer; }
    const std::shared_ptr<platform::layers::ShapeLayer>& topIndicatorLayer() const { return m_topIndicatorLayer; }

private:
    void applyColor();

    platform::graphics::Color m_color = platform::graphics::Color::black();
    platform::layers::LayerPtr m_menuBarLayer;
    std::shared_ptr<platform::layers::ShapeLayer> m_circlePathLayer;
    std::shared_ptr<platform::layers::ShapeLayer> m_tickPathLayer;
    std::shared_ptr<platform::layers::ShapeLayer> m_topIndicatorLayer;
};

} // namespace quillory
