/*
 * Builds the three icon shapes in the constructor and groups them under a container layer only
 * when one is asked for. The colour goes to the shapes themselves, so setColor() works before and
 * after the container exists.
 */
#include "statusitem/MenubarIconController.h"

#include "platform/layers/Transaction.h"
#include "statusitem/QLRMenuBarIcon.h"

namespace quillory {

using platform::layers::ShapeLayer;
using platform::layers::Transaction;

MenubarIconController::MenubarIconController()
    : m_circlePathLayer(ShapeLayer::make())
    , m_tickPathLayer(ShapeLayer::make())
    , m_topIndicatorLayer(ShapeLayer::make())
{
    m_circlePathLayer->setPath(QLRMenuBarIcon::circlePath());
    m_tickPathLayer->setPath(QLRMenuBarIcon::tickPath());
    m_topIndicatorLayer->setPath(QLRMenuBarIcon::topIndicatorPath());
    applyColor();
}

void MenubarIconController::setColor(const platform::graphics::Color& color)
{
    m_color = color;
    applyColor();
}

void MenubarIconController::applyColor()
{
    for (const auto& layer : {m_circlePathLayer, m_tickPathLayer, m_topIndicatorLayer}) {
        Transaction::Scope transaction;
        // Without this a colour change could fade in as an implicit animation.
        Transaction::setDisableActions(true);
        layer->setFillColor(m_color);
    }
}

platform::layers::Layer& MenubarIconController::menuBarLayer() { return *menuBarLayerPtr(); }

platform::layers::LayerPtr MenubarIconController::menuBarLayerPtr()
{
    // Both accessors come through here, so the container is built once and the shapes get a single
    // parent.
    if (!m_menuBarLayer) {
        m_menuBarLayer = platform::layers::Layer::make();
        m_menuBarLayer->setName(QStringLiteral("menuBarIcon"));
        m_menuBarLayer->addSublayer(m_circlePathLayer);
        m_menuBarLayer->addSublayer(m_tickPathLayer);
        m_menuBarLayer->addSublayer(m_topIndicatorLayer);
    }
    return m_menuBarLayer;
}

} // namespace quillory
