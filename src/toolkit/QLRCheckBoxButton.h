#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Path.h"
#include "platform/layers/Layer.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/ui/Button.h"

#include <QString>

#include <memory>

namespace quillory {

using platform::graphics::Color;

// The tick and the cross, in the shape layers' own coordinates.
struct QLRCheckmark {
    static platform::graphics::Path tickPath();
    static platform::graphics::Path crossPath();
};

// A button whose 14-point box is drawn with layers and animated when its state changes:
// a tick drawn in (check-mark mode) or a red square and a cross popping in on springs
// (cross mode). A press, the Space key and an accessibility press all toggle the box
// first (unless the owner decides itself) and then click, so the action's receiver
// already sees the new `isChecked`.
class QLRCheckBoxButton : public platform::ui::Button {
public:
    QLRCheckBoxButton();
    // Boxes are built without a frame; their size comes from constraints.
    explicit QLRCheckBoxButton(const platform::graphics::Rect& frame) = delete;
    ~QLRCheckBoxButton() override;

    // Run once by the constructor, which in C++ reaches this class's own version only.
    virtual void setUp();

    virtual double cornerRadius() const { return m_cornerRadius; }
    virtual void setCornerRadius(double radius);
    virtual Color tintColor() const { return m_tintColor; }
    virtual void setTintColor(const Color& color);
    virtual Color contentColor() const { return m_contentColor; }
    virtual void setContentColor(const Color& color);
    virtual Color checkMarkColor() const { return m_checkMarkColor; }
    virtual void setCheckMarkColor(const Color& color);
    virtual bool isChecked() const { return m_isChecked; }
    // Stores the value and always runs updateCheckState().
    virtual void setIsChecked(bool checked);
    virtual bool checkRegardlessWhetherSuccessfulOrNot() const { return m_checkRegardless; }
    virtual void setCheckRegardlessWhetherSuccessfulOrNot(bool on) { m_checkRegardless = on; }
    virtual bool crossMode() const { return m_crossMode; }
    // A change of mode takes away the mark the other mode drew.
    virtual void setCrossMode(bool on);

    bool isCrossed() const { return m_isCrossed; }
    void setIsCrossed(bool crossed);

    // Brings the box to the current state with animations and sets the accessibility value.
    void updateCheckState();
    void updateCrossState();

    // The press toggles (when allowed) and then clicks, at the press.
    void mouseDown(const platform::ui::MouseEvent& event) override;
    // Keyboard and accessibility activation do what the press does.
    void activate() override;

    // Animation keys.
    const QString crossMarkBackgroundOpacity = QStringLiteral("crossMarkBackgroundOpacity");
    const QString crossMarkOpacity = QStringLiteral("crossMarkOpacity");
    const QString scaleUp = QStringLiteral("scaleUp");
    const QString scaleDown = QStringLiteral("scaleDown");

    platform::ui::View& checkboxView() const { return *m_checkboxView; }
    platform::layers::Layer& checkBoxBackroundLayer() const { return *m_checkBoxBackroundLayer; }
    platform::layers::Layer& circularBackgroundLayer() const { return *m_circularBackgroundLayer; }
    platform::layers::Layer& borderLayer() const { return *m_borderLayer; }
    platform::layers::ShapeLayer& checkMarkLayer() const { return *m_checkMarkLayer; }
    platform::layers::ShapeLayer& crossMarkLayer() const { return *m_crossMarkLayer; }
    platform::layers::Layer& crossMarkBackgroundLayer() const { return *m_crossMarkBackgroundLayer; }

private:
    // The engine's report that a spring reached its target: a scale-down spring stops there.
    void springReachedTarget(platform::layers::Animation& animation);
    void toggleThenClick();
    void animateTick(bool checked);

    double m_cornerRadius = 2.0;
    Color m_tintColor{0.23, 0.23, 0.26, 1.0};
    Color m_contentColor = Color::white();
    Color m_checkMarkColor = Color::white();
    bool m_isChecked = false;
    bool m_checkRegardless = true;
    bool m_crossMode = false;
    bool m_isCrossed = false;
    platform::ui::View* m_checkboxView = nullptr;
    platform::layers::LayerPtr m_checkBoxBackroundLayer;
    platform::layers::LayerPtr m_circularBackgroundLayer;
    platform::layers::LayerPtr m_borderLayer;
    std::shared_ptr<platform::layers::ShapeLayer> m_checkMarkLayer;
    std::shared_ptr<platform::layers::ShapeLayer> m_crossMarkLayer;
    platform::layers::LayerPtr m_crossMarkBackgroundLayer;
};

} // namespace quillory
