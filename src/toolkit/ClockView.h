#pragma once

#include "platform/graphics/Color.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/ui/View.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillory {

enum class ClockMode { analog };

// Moves `current` by whole turns towards `target`, so a spring starts from an equivalent
// position: for a negative target it only steps down, for zero or more only up.
double closestEquivalentAngle(double current, double target);

// A small analogue clock: a translucent round face with a minute hand, an hour hand
// and a centre dot, whose hands spring to the hour and minute of a date. All layers;
// it draws nothing itself. The size at construction fixes the face and the hands.
class ClockView : public platform::ui::View {
public:
    explicit ClockView(const platform::graphics::Rect& frame);

    ClockMode clockMode() const { return m_clockMode; }
    virtual void setClockMode(ClockMode mode) { m_clockMode = mode; }
    // Read when the hands are made: a later change leaves them as they are.
    std::optional<platform::graphics::Color> clockColor() const { return m_clockColor; }
    virtual void setClockColor(std::optional<platform::graphics::Color> color) { m_clockColor = color; }
    // The face; black when the face has no colour.
    virtual platform::graphics::Color clockBackgroundColor() const;
    virtual void setClockBackgroundColor(const platform::graphics::Color& color);
    std::optional<QDateTime> analogClockTime() const { return m_analogClockTime; }
    // None is ignored: the date and the hands stay.
    virtual void setAnalogClockTime(const std::optional<QDateTime>& date);

    bool allowsVibrancy() const override { return true; }

    void updateClockHands();

    const platform::layers::LayerPtr& centerOvalLayer() const { return m_centerOvalLayer; }
    const std::shared_ptr<platform::layers::ShapeLayer>& hoursClockHandLayer() const { return m_hoursClockHandLayer; }
    const std::shared_ptr<platform::layers::ShapeLayer>& minutesClockHandLayer() const { return m_minutesClockHandLayer; }
    const platform::layers::LayerPtr& containerLayer() const { return m_containerLayer; }

    static inline const QString kRotationAnimation = QStringLiteral("kRotationAnimation");
    static constexpr double springBounciness = 6.0;
    static constexpr double springSpeed = 4.0;

private:
    void makeHandLayer(platform::layers::ShapeLayer& hand, double length);
    void turnHand(platform::layers::ShapeLayer& hand, double target);

    ClockMode m_clockMode = ClockMode::analog;
    std::optional<platform::graphics::Color> m_clockColor;
    std::optional<QDateTime> m_analogClockTime;
    platform::layers::LayerPtr m_centerOvalLayer;
    std::shared_ptr<platform::layers::ShapeLayer> m_hoursClockHandLayer;
    std::shared_ptr<platform::layers::ShapeLayer> m_minutesClockHandLayer;
    platform::layers::LayerPtr m_containerLayer;
};

} // namespace quillory
