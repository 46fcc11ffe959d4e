/*
 * Builds a clock face out of layers and springs its two hands to a given date. The constructor
 * sizes the hands from the frame and ends by setting the current time, which starts the first
 * turn. A date goes through setAnalogClockTime to updateClockHands, which works out one angle per
 * hand, and turnHand then retargets a running spring or starts a new one. The layers hold the
 * hands' rotation, so closestEquivalentAngle first shifts the old rotation by whole turns to keep
 * the spring's path short.
 */
#include "toolkit/ClockView.h"

#include "platform/foundation/Clock.h"
#include "platform/layers/Animation.h"

#include <cmath>
#include <numbers>

namespace quillory {

using namespace platform::graphics;
using namespace platform::layers;

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
}

namespace {
// The rule for a target below zero (also used, mirrored, for zero and above).
double stepDownTowards(double current, double target)
{
    double prev = current;
    double next = current - kTwoPi;
    // Leaves prev as the last position at or above the target and next one turn lower; the return
    // takes next when prev is more than half a turn above. From 0 to -6.0 the loop does not run,
    // 6.0 exceeds pi, and the result is -6.283, only 0.283 from the target. A current already
    // below the target comes back unchanged.
    while (target - next < 0.0001 && next - target > target) {
        prev = next;
        next = next - kTwoPi;
    }
    return prev - target > std::numbers::pi ? next : prev;
}
} // namespace

double closestEquivalentAngle(double current, double target)
{
    if (target >= 0)
        return -stepDownTowards(-current, -target);
    return stepDownTowards(current, target);
}

ClockView::ClockView(const Rect& frame)
    : View(frame)
    , m_centerOvalLayer(Layer::make())
    , m_hoursClockHandLayer(ShapeLayer::make())
    , m_minutesClockHandLayer(ShapeLayer::make())
    , m_containerLayer(Layer::make())
{
    Shadow shadow;
    shadow.radius = 1.0;
    shadow.offset = Size(0, -1);
    shadow.opacity = 0.1;
    m_containerLayer->setShadow(shadow);
    m_containerLayer->setName(QStringLiteral("clockContainer"));

    // Must come before all that writes to layer(): the sublayer, the face colour and the corner
    // radius belong to this new layer.
    setLayer(Layer::make());
    m_containerLayer->setFrame(bounds());
    layer().addSublayer(m_containerLayer);
    m_clockColor = Color::white();
    setClockBackgroundColor(Color::rgb(0.5, 0.5, 0.5, 0.5));
    layer().setCornerRadius(this->frame().width() / 2);

    const Rect b = bounds();
    // The dot's frame and m_clockColor have to be set before makeHandLayer runs, which takes the
    // foot of the hand from one and the stroke colour from the other.
    m_centerOvalLayer->setFrame(Rect(b.midX() - 2, b.midY() - 2, 4, 4));
    m_centerOvalLayer->setBackgroundColor(m_clockColor);
    m_centerOvalLayer->setCornerRadius(2);
    m_containerLayer->addSublayer(m_centerOvalLayer);

    makeHandLayer(*m_minutesClockHandLayer, 0.375 * this->frame().height());
    m_containerLayer->addSublayer(m_minutesClockHandLayer);
    makeHandLayer(*m_hoursClockHandLayer, 0.25 * this->frame().height());
    m_containerLayer->addSublayer(m_hoursClockHandLayer);

    setAnalogClockTime(platform::foundation::Clock::current().now());
}

void ClockView::makeHandLayer(ShapeLayer& hand, double length)
{
    const Point foot = m_centerOvalLayer->frame().center();
    const Path path = Path::line(foot, Point(foot.x, foot.y + length));
    hand.setPath(path);
    hand.setLineCap(LineCap::Round);
    hand.setStrokeEnd(1.0);
    hand.setLineWidth(2.0);
    hand.setStrokeColor(m_clockColor);
    hand.setFillColor(std::nullopt);
    // With the bounds equal to the path's, this anchor is the foot of the line, and the position
    // pins it to the view's centre, so the hand pivots there. In a 40 by 40 frame the minute hand
    // runs from (20, 20) to (20, 35) at zero rotation.
    hand.setAnchorPoint(Point(0.5, 0.0));
    hand.setBounds(path.bounds());
    hand.setPosition(bounds().center());
}

Color ClockView::clockBackgroundColor() const
{
    return layer().backgroundColor().value_or(Color::black());
}

void ClockView::setClockBackgroundColor(const Color& color) { layer().setBackgroundColor(color); }

void ClockView::setAnalogClockTime(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return;
    m_analogClockTime = date;
    updateClockHands();
}

void ClockView::updateClockHands()
{
    if (!m_analogClockTime)
        return;
    const QTime local = m_analogClockTime->toLocalTime().time();
    const int hour = local.hour();
    const int minute = local.minute();
    const int hour12 = hour > 12 ? hour - 12 : hour;

    // The distance from now adds whole turns to the minute hand, which winds one way for later
    // dates and the other for earlier ones. For 7200 s ahead at minute 30, x is 5400, turns is 1
    // and the angle 3 pi; for 7200 s back, turns is -2 and the angle -3 pi. Both end at the half
    // hour.
    const double d = platform::foundation::Clock::current().now().msecsTo(*m_analogClockTime) / 1000.0;
    double x = 0;
    if (d > 0)
        x = d - 60.0 * minute;
    else if (d < 0)
        x = d + 60.0 * minute;
    const double turns = std::floor(x / 3600.0);

    const double minuteAngle = (turns * 60 + minute) / 60.0 * kTwoPi;
    // The hour hand also creeps with the minutes: 15:30 gives 90 degrees for the 3 and 15 for the
    // half hour. Hours 0 and 12 differ by a full turn, which is the same place on the face.
    const double hourAngle = hour12 / 12.0 * kTwoPi + (minute / 60.0 * kTwoPi) / 12.0;

    turnHand(*m_minutesClockHandLayer, -minuteAngle);
    turnHand(*m_hoursClockHandLayer, -hourAngle);
}

void ClockView::turnHand(ShapeLayer& hand, double target)
{
    if (auto running = std::dynamic_pointer_cast<SpringAnimation>(hand.animation(kRotationAnimation))) {
        // Only the goal changes, so a hand in motion goes on from where it is instead of starting
        // again.
        running->setToValue(AnimatableValue(target));
        return;
    }
    const double start = closestEquivalentAngle(hand.rotation(), target);
    const double difference = target - start;
    // A hand that already rests on its target stays; the other hand still turns.
    if (difference != 0 && std::fabs(difference) < 0.001)
        return;
    auto spring = SpringAnimation::make(AnimatableProperty::Rotation);
    spring->setFromValue(AnimatableValue(start));
    spring->setToValue(AnimatableValue(target));
    spring->setBounciness(springBounciness);
    spring->setSpeed(springSpeed);
    hand.addAnimation(spring, kRotationAnimation);
}

} // namespace quillory
