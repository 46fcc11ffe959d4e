/*
 * Draws a check box from stacked layers in a small subview of the button and animates between
 * empty, ticked and crossed. The constructor prepares the layers, and setUp then places the
 * subview, stacks the layers and applies the colours. A press goes through toggleThenClick to
 * setIsChecked and updateCheckState, which animates the tick or, in cross mode, copies the flag to
 * m_isCrossed and animates the cross. Springs report back through a weak reference, so they do not
 * depend on the button outliving them.
 */
#include "toolkit/QLRCheckBoxButton.h"

#include "platform/layers/Animation.h"
#include "platform/ui/Application.h"
#include "toolkit/DrawingExtensions.h"
#include "toolkit/LayoutAnchor.h"

#include <cmath>

namespace quillory {

using platform::graphics::Image;
using platform::graphics::LineCap;
using platform::graphics::LineJoin;
using platform::graphics::Rect;
using platform::graphics::Size;
using platform::layers::AnimatableProperty;
using platform::layers::AnimatableValue;
using platform::layers::Animation;
using platform::layers::BasicAnimation;
using platform::layers::Layer;
using platform::layers::ShapeLayer;
using platform::layers::SpringAnimation;
using platform::layers::TimingFunction;
using platform::ui::Constraint;
using platform::ui::LayoutDirection;
using platform::ui::LayoutOrientation;
using platform::ui::View;

namespace {

constexpr double boxSize = 14;
// The short arm of the tick, from (2, 5.5) to (4, 7.5), is about 2.83 long and the long arm about
// 8.14, so the corner lies at 2.83 / 10.97, or 0.26.
constexpr double hiddenTickStroke = 0.26; // the tick's corner, as a fraction of its length
constexpr double animationDuration = 0.5;

std::shared_ptr<BasicAnimation> basic(AnimatableProperty property, const AnimatableValue& to)
{
    // No start value is set, so the animation sets off from whatever the layer shows at that
    // moment.
    auto animation = BasicAnimation::make(property);
    animation->setDuration(animationDuration);
    animation->setTimingFunction(TimingFunction::easeInEaseOut());
    animation->setToValue(to);
    return animation;
}

} // namespace

platform::graphics::Path QLRCheckmark::tickPath()
{
    // Drawn with the corner at the largest y; the check mark layer's vertical flip turns it over.
    // A change to these points also moves the corner fraction in hiddenTickStroke.
    return Path::Builder().moveTo({2, 5.5}).lineTo({4, 7.5}).lineTo({10, 2}).build();
}

platform::graphics::Path QLRCheckmark::crossPath()
{
    // Two separate strokes, symmetric about (4, 4), the middle of the 8 by 8 cross layer. Flipped
    // or not, the cross looks the same, so its layer needs no flip.
    return Path::Builder().moveTo({1.5, 6.5}).lineTo({6.5, 1.5}).moveTo({6.5, 6.5}).lineTo({1.5, 1.5}).build();
}

QLRCheckBoxButton::QLRCheckBoxButton()
    : Button(Rect())
    , m_checkBoxBackroundLayer(Layer::make())
    , m_circularBackgroundLayer(Layer::make())
    , m_borderLayer(Layer::make())
    , m_checkMarkLayer(ShapeLayer::make())
    , m_crossMarkLayer(ShapeLayer::make())
    , m_crossMarkBackgroundLayer(Layer::make())
{
    m_checkBoxBackroundLayer->setFrame(Rect(0, 0, boxSize, boxSize));
    // The diagonal of the box, about 19.8 for a side of 14: the smallest circle around its centre
    // that also covers the corners. What sticks out is cut off by the box layer's mask.
    const double diameter = boxSize * std::sqrt(2.0);
    m_circularBackgroundLayer->setFrame(Rect(0, 0, diameter, diameter));
    m_circularBackgroundLayer->setPosition({7, 7});
    m_circularBackgroundLayer->setCornerRadius(diameter / 2);
    m_borderLayer->setFrame(Rect(0, 0, boxSize, boxSize));
    m_borderLayer->setBorderWidth(1.0);

    m_checkMarkLayer->setFrame(Rect(0, 0, 10, 8));
    m_checkMarkLayer->setPosition({6, 8});
    m_checkMarkLayer->setScale(1, -1); // flipped about its centre
    m_checkMarkLayer->setPath(cgPath(QLRCheckmark::tickPath()));
    m_checkMarkLayer->setFillColor(std::nullopt);
    m_checkMarkLayer->setLineWidth(2.5);
    m_checkMarkLayer->setLineCap(LineCap::Round);
    m_checkMarkLayer->setLineJoin(LineJoin::Round);
    // Start and end are equal, so the tick has no length until it is first animated.
    m_checkMarkLayer->setStrokeStart(hiddenTickStroke);
    m_checkMarkLayer->setStrokeEnd(hiddenTickStroke);

    m_crossMarkBackgroundLayer->setBackgroundColor(Color(0.99, 0.38, 0.36, 1.0));
    // This layer and the cross stay in the stack all the time and are hidden by opacity alone. Its
    // frame and corner radius are filled in by setUp.
    m_crossMarkBackgroundLayer->setOpacity(0.0);

    m_crossMarkLayer->setFrame(Rect(0, 0, 8, 8));
    m_crossMarkLayer->setPosition({7, 7});
    m_crossMarkLayer->setPath(cgPath(QLRCheckmark::crossPath()));
    m_crossMarkLayer->setFillColor(Color::white());
    m_crossMarkLayer->setStrokeColor(Color::white());
    m_crossMarkLayer->setLineWidth(3.0);
    m_crossMarkLayer->setLineCap(LineCap::Round);
    m_crossMarkLayer->setLineJoin(LineJoin::Round);
    m_crossMarkLayer->setOpacity(0.0);

    // Has to come last, as setUp stacks these layers and copies the frame of the box background.
    setUp();
}

QLRCheckBoxButton::~QLRCheckBoxButton()
{
    // No spring report may reach a box that is going.
    revokeWeakHandles();
    // These are the four layers that animateTick and updateCrossState animate. Another layer that
    // gets animations has to join the list.
    for (Layer* layer : std::initializer_list<Layer*>{m_crossMarkBackgroundLayer.get(), m_crossMarkLayer.get(),
                                                     m_circularBackgroundLayer.get(), m_checkMarkLayer.get()})
        layer->removeAllAnimations();
}

void QLRCheckBoxButton::setUp()
{
    setBezelStyle(platform::ui::BezelStyle::RoundRect);
    setButtonType(platform::ui::ButtonType::Switch);

    // An empty image that only reserves room beside the title for the box view: 14 for the box and
    // 2 of gap.
    setImage(Image::empty(Size(16, 14)));
    setImagePosition(platform::ui::ImagePosition::ImageLeading);

    setTranslatesAutoresizingMaskIntoConstraints(false);
    setContentHuggingPriority(1000, LayoutOrientation::Vertical);

    auto box = std::make_unique<View>();
    box->setIdentifier(QStringLiteral("checkboxView"));
    box->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The button's view tree takes ownership; the member is a plain pointer for later access. Each
    // run of setUp would add another box view.
    m_checkboxView = &addSubview(std::move(box));
    const Anchors boxAnchors{m_checkboxView};
    const Anchors buttonAnchors{this};
    Constraint::activate({
        boxAnchors.width().constraintEqualToConstant(boxSize),
        boxAnchors.height().constraintEqualToConstant(boxSize),
        boxAnchors.leading().constraintEqualTo(buttonAnchors.leading(), 0),
        boxAnchors.centerY().constraintEqualTo(buttonAnchors.centerY(), 1.0),
    });

    auto boxLayer = Layer::make();
    boxLayer->setMasksToBounds(true);
    m_checkboxView->setLayer(boxLayer);
    // Added from bottom to top: the tint fill, the circle that hides it, the border, the tick,
    // then the cross background and the cross, which can cover everything below. The casts give
    // the list a single element type.
    for (const auto& layer : {m_checkBoxBackroundLayer, m_circularBackgroundLayer, m_borderLayer,
                              static_cast<platform::layers::LayerPtr>(m_checkMarkLayer), m_crossMarkBackgroundLayer,
                              static_cast<platform::layers::LayerPtr>(m_crossMarkLayer)})
        boxLayer->addSublayer(layer);

    m_circularBackgroundLayer->setBackgroundColor(contentColor());
    m_checkBoxBackroundLayer->setBackgroundColor(tintColor());
    m_checkBoxBackroundLayer->setCornerRadius(cornerRadius());
    m_borderLayer->setBorderColor(tintColor());
    m_borderLayer->setCornerRadius(cornerRadius());
    m_checkMarkLayer->setStrokeColor(checkMarkColor());
    // Copied from the box background, so it must follow the lines that set that layer's corner
    // radius.
    m_crossMarkBackgroundLayer->setFrame(m_checkBoxBackroundLayer->frame());
    m_crossMarkBackgroundLayer->setCornerRadius(m_checkBoxBackroundLayer->cornerRadius());

    if (platform::ui::Application::shared().userInterfaceLayoutDirection() == LayoutDirection::RightToLeft) {
        // The box is pinned to the leading edge, which is the right one here, so the reserved
        // image space moves to the right as well.
        setImagePosition(platform::ui::ImagePosition::ImageRight);
        setAlignment(platform::ui::TextAlignment::Right);
        // Just below required, so the centre rule wins as it does left to right.
        auto bottom = boxAnchors.bottom().constraintEqualTo(buttonAnchors.bottom(), 0);
        // Lowered before activation, so the constraint never takes part as a required one.
        bottom->setPriority(999);
        bottom->setActive(true);
    }
}

void QLRCheckBoxButton::setCornerRadius(double radius)
{
    // The circle is left out: its radius is half its own diameter and does not depend on the box.
    m_cornerRadius = radius;
    m_borderLayer->setCornerRadius(radius);
    m_checkBoxBackroundLayer->setCornerRadius(radius);
    m_crossMarkBackgroundLayer->setCornerRadius(radius);
}

void QLRCheckBoxButton::setTintColor(const Color& color)
{
    m_tintColor = color;
    m_borderLayer->setBorderColor(color);
    m_checkBoxBackroundLayer->setBackgroundColor(color);
}

void QLRCheckBoxButton::setContentColor(const Color& color)
{
    m_contentColor = color;
    m_circularBackgroundLayer->setBackgroundColor(color);
}

void QLRCheckBoxButton::setCheckMarkColor(const Color& color)
{
    m_checkMarkColor = color;
    m_checkMarkLayer->setStrokeColor(color);
}

void QLRCheckBoxButton::setIsChecked(bool checked)
{
    // There is no check for an unchanged value, so setting the same state again runs the
    // animations again.
    m_isChecked = checked;
    updateCheckState();
}

void QLRCheckBoxButton::setIsCrossed(bool crossed)
{
    m_isCrossed = crossed;
    updateCrossState();
}

void QLRCheckBoxButton::updateCheckState()
{
    if (crossMode()) {
        // In cross mode the checked flag stays the source, and the cross merely follows it.
        m_isCrossed = isChecked();
        updateCrossState();
        return;
    }
    animateTick(isChecked());
}

void QLRCheckBoxButton::setCrossMode(bool on)
{
    if (on == m_crossMode)
        return;
    // Neither branch changes the checked flag. The mark of the new mode is drawn by the next
    // updateCheckState, not by this switch.
    m_crossMode = on;
    // The mark of the mode left behind goes, or it would stay drawn over the new mode's.
    if (on) {
        animateTick(false);
        m_isCrossed = false;
        setAccessibilityValue(0);
    } else if (m_isCrossed) {
        m_isCrossed = false;
        updateCrossState();
    }
}

void QLRCheckBoxButton::animateTick(bool checked)
{
    setAccessibilityValue(checked ? 1 : 0);
    // When checked, the circle shrinks and fades to 0, uncovering the tint, and the stroke spreads
    // from the corner to the full range 0 to 1. When unchecked, the circle returns to 1 and the
    // stroke goes to start 0.74 and end 0.26.
    const double a = checked ? 0.0 : 1.0;
    const double b = checked ? 1.0 : hiddenTickStroke;
    // Each starts from the layer's current value, so a quick second press reverses midway.
    m_circularBackgroundLayer->addAnimation(basic(AnimatableProperty::Scale, AnimatableValue(a, a)), QStringLiteral("scale"));
    m_circularBackgroundLayer->addAnimation(basic(AnimatableProperty::Opacity, a), QStringLiteral("opacity"));
    m_checkMarkLayer->addAnimation(basic(AnimatableProperty::StrokeStart, 1 - b), QStringLiteral("strokeStart"));
    m_checkMarkLayer->addAnimation(basic(AnimatableProperty::StrokeEnd, b), QStringLiteral("strokeEnd"));
}

void QLRCheckBoxButton::updateCrossState()
{
    const bool crossed = m_isCrossed;
    // Assistive technology reads 0 for empty, 1 for ticked and 2 for crossed; animateTick supplies
    // the first two.
    setAccessibilityValue(crossed ? 2 : 0);
    const double target = crossed ? 1.0 : 0.0;
    const QString& springKey = crossed ? scaleUp : scaleDown;
    // The two pairs start together: their begin times (0 and 0.5) are instants long past.
    platform::foundation::WeakRef<QLRCheckBoxButton> weakSelf(this);
    // Called once per layer, so each gets a spring of its own. The reached callback copies the
    // weak reference because it runs after this function has returned, when the button may be
    // gone.
    auto spring = [&] {
        auto animation = SpringAnimation::make(AnimatableProperty::Scale);
        animation->setBounciness(12);
        animation->setSpeed(12);
        animation->setToValue(AnimatableValue(target, target));
        animation->setReachedTarget([weakSelf](Animation& reached) {
            if (auto* self = weakSelf.get())
                self->springReachedTarget(reached);
        });
        return animation;
    };
    m_crossMarkBackgroundLayer->addAnimation(spring(), springKey);
    m_crossMarkBackgroundLayer->addAnimation(basic(AnimatableProperty::Opacity, target), crossMarkBackgroundOpacity);
    m_crossMarkLayer->addAnimation(spring(), springKey);
    m_crossMarkLayer->addAnimation(basic(AnimatableProperty::Opacity, target), crossMarkOpacity);
}

void QLRCheckBoxButton::springReachedTarget(Animation& animation)
{
    for (Layer* layer : std::initializer_list<Layer*>{m_crossMarkBackgroundLayer.get(), m_crossMarkLayer.get()}) {
        // Only a spring that is still the layer's current scaleDown entry is removed. A report
        // from a scaleUp spring, or from one replaced since, matches nothing. Holding it in
        // running keeps the animation alive while the layer lets go of it.
        const auto running = layer->animation(scaleDown);
        if (running && running.get() == &animation)
            layer->removeAnimation(scaleDown);
    }
}

void QLRCheckBoxButton::toggleThenClick()
{
    // The flag flips before the click is performed, so an action that reads isChecked sees the new
    // state. When the condition is false, the box stays as it is and the click's receiver can call
    // setIsChecked.
    if (checkRegardlessWhetherSuccessfulOrNot())
        setIsChecked(!isChecked());
    cell().performClick(*this);
}

void QLRCheckBoxButton::mouseDown(const platform::ui::MouseEvent&)
{
    // The box acts on the press itself, without waiting for the release, and the base class does
    // not get the event.
    if (!isEnabled())
        return;
    toggleThenClick();
}

// Takes the same route as a mouse press, so the order of flag and click is the same for both.
void QLRCheckBoxButton::activate() { toggleThenClick(); }

} // namespace quillory
