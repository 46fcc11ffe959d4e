/*
 * Shows a small page with a heart icon, a text and two buttons, and plays out the answer the user
 * picks. Liking swells the heart, shrinks it away and pops up a star; disliking draws a crack,
 * then tilts the two halves apart. Meanwhile the text and buttons fade out, are rewritten while
 * invisible and fade in again, and the buttons take on follow-up actions. The steps of an
 * animation start one another through the callbacks set by attach(). Callbacks hold the page by
 * WeakRef, so one that outlives it does nothing.
 */
#include "settings/FeedbackViewController.h"

#include "core/QLRLog.h"
#include "core/QuilloryInfo.h"
#include "platform/foundation/Localized.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"
#include "settings/Heartbreak.h"
#include "settings/QLRQuillorySharingService.h"
#include "settings/QuilloryIntrovert.h"
#include "toolkit/DrawingExtensions.h"
#include "toolkit/FlatButtons.h"
#include "toolkit/StringExtensions.h"

#include <QUrl>

#include <cmath>

namespace quillory {

using namespace platform::graphics;
using namespace platform::layers;
using platform::ui::Button;
using platform::ui::Label;
using platform::ui::View;

namespace {

QString text(const char* key) { return platform::foundation::localized(key, "Feedback"); }

const Color& heartColor()
{
    static const Color color(0.99, 0.38, 0.36, 1.0);
    return color;
}

constexpr double kTilt = 0.06981317007977318; // 4 degrees
constexpr double kFade = 0.5;
constexpr double kButtonHeight = 24;
constexpr double kButtonGap = 10;

} // namespace

FeedbackViewController::FeedbackViewController()
    : m_heartLayer(ShapeLayer::make())
    , m_leftHeartLayer(ShapeLayer::make())
    , m_rightHeartLayer(ShapeLayer::make())
    , m_breakLineLayer(ShapeLayer::make())
{
    m_heartLayer->setName(QStringLiteral("heart"));
    m_heartLayer->setPath(Heartbreak::heartPath());
    m_heartLayer->setFillColor(heartColor());
    setAdjustedAnchorPoint(*m_heartLayer, Point(0.5, 0.5));
    m_heartLayer->setFrame(Rect(Point(), iconSize));

    // Turns about (20, 0).
    m_leftHeartLayer->setName(QStringLiteral("leftHeart"));
    m_leftHeartLayer->setPath(Heartbreak::leftHeartPath());
    m_leftHeartLayer->setFillColor(heartColor());
    setAdjustedAnchorPoint(*m_leftHeartLayer, Point(1.0, 0.0));
    m_leftHeartLayer->setFrame(Rect(0, 0, 20, 30));

    // An empty frame at the origin: turns about (0, 0).
    m_rightHeartLayer->setName(QStringLiteral("rightHeart"));
    m_rightHeartLayer->setPath(Heartbreak::rightHeartPath());
    m_rightHeartLayer->setFillColor(heartColor());

    m_breakLineLayer->setName(QStringLiteral("breakLine"));
    m_breakLineLayer->setPath(Heartbreak::breakingLinePath());
    m_breakLineLayer->setFillColor(std::nullopt);
    m_breakLineLayer->setLineWidth(1.0);
    m_breakLineLayer->setLineCap(LineCap::Round);
    m_breakLineLayer->setLineJoin(LineJoin::Round);
    // Nothing of the line shows until animateBreakingLine() draws it from 0 to 1.
    m_breakLineLayer->setStrokeEnd(0);
}

FeedbackViewController::~FeedbackViewController()
{
    // Comes first: removing the animations below may run their callbacks, and those then find
    // their WeakRef empty.
    revokeWeakHandles();
    // Completions of animations removed with the layers must not reach a page half gone.
    for (Layer* layer : {static_cast<Layer*>(m_heartLayer.get()), static_cast<Layer*>(m_leftHeartLayer.get()),
                         static_cast<Layer*>(m_rightHeartLayer.get()), static_cast<Layer*>(m_breakLineLayer.get()),
                         static_cast<Layer*>(m_starLayer.get())})
        if (layer)
            layer->removeAllAnimations();
}

// Made on first use and not yet part of the layer tree. animationDidApplyAnimationValue() calls
// this too, whichever animation is running, so the layer can exist before a star is shown;
// superlayer() tells whether it is in place.
ShapeLayer& FeedbackViewController::starLayer()
{
    if (!m_starLayer) {
        m_starLayer = ShapeLayer::make();
        m_starLayer->setName(QStringLiteral("star"));
        m_starLayer->setPath(Heartbreak::starPath());
        m_starLayer->setFillColor(Color(0.99, 0.74, 0.25, 1.0));
        m_starLayer->setFrame(Rect(Point(), iconSize));
    }
    return *m_starLayer;
}

void FeedbackViewController::loadView()
{
    // The icon centred on top, the text under it, the two buttons side by side below.
    auto root = std::make_unique<View>(Rect(0, 0, width, height));
    root->setIdentifier(QStringLiteral("FeedbackViewController"));
    auto icon = std::make_unique<View>(Rect((width - iconSize.width) / 2, height - iconSize.height, iconSize.width,
                                            iconSize.height));
    icon->setIdentifier(QStringLiteral("FeedbackIcon"));
    m_iconView = &root->addSubview(std::move(icon));
    // Starts 8 above the buttons, at 24 + 8 = 32, and ends 6 below the icon: the height leaves out
    // 24 + 14 = 38 besides the icon's own.
    auto label = std::make_unique<Label>(QString(), Rect(0, kButtonHeight + 8, width, height - iconSize.height - kButtonHeight - 14));
    label->setIdentifier(QStringLiteral("FeedbackLabel"));
    label->setMaximumNumberOfLines(0);
    label->setAlignment(platform::ui::TextAlignment::Center);
    m_feedbackLabel = &root->addSubview(std::move(label));
    const double buttonWidth = (width - kButtonGap) / 2;
    for (const bool left : {true, false}) {
        auto button = std::make_unique<Button>(Rect(left ? 0 : buttonWidth + kButtonGap, 0, buttonWidth, kButtonHeight));
        button->setCell(std::make_unique<FlatButtonCell>());
        button->setBordered(false); // the flat cell's colours are the whole button
        button->setIdentifier(left ? QStringLiteral("FeedbackLeftButton") : QStringLiteral("FeedbackRightButton"));
        (left ? m_leftButton : m_rightButton) = &root->addSubview(std::move(button));
    }
    setView(std::move(root));
}

void FeedbackViewController::viewDidLoad()
{
    QLRViewController::viewDidLoad();
    setTexts(text("Feedback\nTell us what you think about Quillory."), text("I Like It"), text("I Don't Like It"));
    setAction(m_leftButton.get(), &FeedbackViewController::like);
    setAction(m_rightButton.get(), &FeedbackViewController::dislike);
    configureButtons();
    view().setLayer(Layer::make());
    if (View* icon = m_iconView.get()) {
        icon->setLayer(Layer::make());
        Layer& layer = icon->layer();
        // The heart swells to 1.2 times its size and the halves tilt, which carries them past the
        // icon's bounds; clipping would cut them off.
        layer.setMasksToBounds(false);
        // The halves over the whole heart, the crack on top.
        for (const auto& shape : {m_heartLayer, m_leftHeartLayer, m_rightHeartLayer, m_breakLineLayer})
            layer.addSublayer(shape);
    }
}

// The colour is looked up on appearing, not on loading, because the search needs the page's
// superviews and window, which may not be there earlier. It is looked up anew at each appearance.
void FeedbackViewController::viewDidAppear()
{
    QLRViewController::viewDidAppear();
    // The crack is drawn in the colour behind the page so it shows as a gap: the nearest
    // background up the tree (the page's own layer has none), else the window's, else white.
    std::optional<Color> behind;
    for (const View* v = &view(); v && !behind; v = v->superview()) {
        // A fully transparent background shows what lies behind it, so it does not end the search.
        const auto colour = v->layer().backgroundColor();
        if (colour && colour->alpha() > 0)
            behind = colour;
    }
    if (!behind)
        if (platform::ui::Window* window = view().window())
            if (const Color c = window->backgroundColor(); c.alpha() > 0)
                behind = c;
    m_breakLineLayer->setStrokeColor(behind.value_or(Color::white()));
}

// Replaces what the button did before, which is how like() and dislike() turn the same two buttons
// into follow-up choices. The lambda holds the page weakly, so a click that arrives after the page
// is gone does nothing.
void FeedbackViewController::setAction(Button* button, Action action)
{
    if (!button)
        return;
    const platform::foundation::WeakRef<FeedbackViewController> weak(this);
    button->setAction([weak, action](Button& sender) {
        if (FeedbackViewController* alive = weak.get())
            (alive->*action)(sender);
    });
}

std::vector<View*> FeedbackViewController::textAndButtons() const
{
    std::vector<View*> views;
    for (View* v : {static_cast<View*>(m_feedbackLabel.get()), static_cast<View*>(m_leftButton.get()),
                    static_cast<View*>(m_rightButton.get())})
        if (v)
            views.push_back(v);
    return views;
}

// Changes the texts at once, without a fade; like() and dislike() run it while the views are faded
// out.
void FeedbackViewController::setTexts(const QString& label, const QString& left, const QString& right)
{
    if (Label* l = m_feedbackLabel.get())
        l->setStringValue(label);
    if (Button* b = m_leftButton.get())
        b->setTitle(left);
    if (Button* b = m_rightButton.get())
        b->setTitle(right);
}

// Fades the label alone, so the buttons stay visible and keep their actions while the thanks
// appear.
void FeedbackViewController::rewriteText(const QString& label)
{
    std::vector<View*> views;
    if (Label* l = m_feedbackLabel.get())
        views.push_back(l);
    const platform::foundation::WeakRef<FeedbackViewController> weak(this);
    fadeOutExecuteClosureFadeInViews(views, [weak, label] {
        if (FeedbackViewController* alive = weak.get())
            if (Label* l = alive->m_feedbackLabel.get())
                l->setStringValue(label);
    });
}

// Run again after setTexts() in like() and dislike(), so the new titles carry the same colours.
void FeedbackViewController::configureButtons()
{
    const Color colour(0.23, 0.23, 0.26, 1.0);
    for (Button* button : {m_leftButton.get(), m_rightButton.get()}) {
        if (!button)
            continue;
        if (auto* flat = dynamic_cast<FlatButtonCell*>(&button->cell())) {
            flat->setButtonBackgroundColor(colour);
            flat->setButtonTextColor(Color::white());
        }
        setCustomBackgroundColor(*button, colour);
        setTextColor(*button, Color::white());
        button->layer().setBorderColor(colour);
        button->layer().setBorderWidth(1.0);
    }
}

void FeedbackViewController::like(Button&)
{
    QLR_LOG(QString());
    animateHeartToStar();
    const platform::foundation::WeakRef<FeedbackViewController> weak(this);
    fadeOutExecuteClosureFadeInViews(textAndButtons(), [weak] {
        if (FeedbackViewController* alive = weak.get()) {
            alive->setTexts(text("FEEDBACK_USER_LIKED_TEXT"), text("Rate Quillory"), text("Share Quillory"));
            alive->configureButtons();
        }
    });
    // The actions change at once while the titles wait for the fade, so a second click during it
    // cannot start the heart animation again.
    setAction(m_leftButton.get(), &FeedbackViewController::rateQuillory);
    setAction(m_rightButton.get(), &FeedbackViewController::share);
}

void FeedbackViewController::dislike(Button&)
{
    QLR_LOG(QString());
    const std::vector<View*> views = textAndButtons();
    const platform::foundation::WeakRef<FeedbackViewController> weak(this);
    auto rewrite = [weak] {
        if (FeedbackViewController* alive = weak.get()) {
            alive->setTexts(text("We are sorry you don't enjoy Quillory.\nLet us know how we can do better."),
                               text("Visit Support"), text("Email Us"));
            alive->configureButtons();
        }
    };
    // In the concurrent mode crack and fade start together, and the fade helper brings the text
    // back by itself. Otherwise plain fadeViews() is used, since the helper would show the text
    // again before the crack is drawn; animationDidReachToValue() fades it in once a half reaches
    // its tilt.
    if (m_breakHeartConcurrently) {
        animateBreakingLine();
        fadeOutExecuteClosureFadeInViews(views, rewrite);
    } else {
        // The crack only once the text has gone; the text comes back as the halves tilt.
        fadeViews(views, false, [weak, rewrite] {
            rewrite();
            if (FeedbackViewController* alive = weak.get())
                alive->animateBreakingLine();
        });
    }
    setAction(m_leftButton.get(), &FeedbackViewController::visitSupportPage);
    setAction(m_rightButton.get(), &FeedbackViewController::emailUs);
}

void FeedbackViewController::rateQuillory(Button&)
{
    QLR_LOG(QString());
    rewriteText(text("Thank you for rating Quillory!"));
    QuilloryIntrovert::openStorePage();
}

void FeedbackViewController::share(Button& sender)
{
    QLR_LOG(QString());
    const std::optional<QUrl> url = queryEncodedURL(QuilloryIntrovert::productHomePageURL());
    if (!url)
        return;
    // Held by the page so that the picker outlives this call, with the page answering as its
    // delegate; the next click replaces it.
    m_picker = std::make_unique<platform::ui::SharingServicePicker>(QVariantList{*url});
    m_picker->setDelegate(this);
    m_picker->showRelativeToRect(sender.bounds(), sender);
}

std::vector<platform::ui::SharingService>
FeedbackViewController::sharingServicePickerSharingServicesForItems(platform::ui::SharingServicePicker&,
                                                                    const QVariantList&,
                                                                    std::vector<platform::ui::SharingService>)
{
    return QLRQuillorySharingService::sharingServices();
}

// Makes the page the delegate of the chosen service, which is how the subject is set before
// sharing and the thanks are shown after it.
platform::ui::SharingServiceDelegate*
FeedbackViewController::sharingServicePickerDelegateForSharingService(platform::ui::SharingServicePicker&,
                                                                      platform::ui::SharingService&)
{
    return this;
}

void FeedbackViewController::sharingServiceWillShareItems(platform::ui::SharingService& service, const QVariantList&)
{
    // The application's own name, which says which desktop it runs on.
    service.setSubject(QuilloryInfo::appName());
}

// The thanks wait here until the service reports the items as shared, whereas rateQuillory() and
// emailUs() thank before they open anything.
void FeedbackViewController::sharingServiceDidShareItems(platform::ui::SharingService&, const QVariantList&)
{
    rewriteText(text("Thank you for sharing Quillory!"));
}

void FeedbackViewController::visitSupportPage(Button&)
{
    QLR_LOG(QString());
    QuilloryIntrovert::openFAQ();
}

void FeedbackViewController::emailUs(Button&)
{
    QLR_LOG(QString());
    rewriteText(text("Thank you for taking the time to get in touch with us."));
    QuilloryIntrovert::sendFeedbackMail();
}

// Takes effect on the next dislike(), and also on a crack already under way, because
// animationDidReachToValue() reads the same flag to decide on the text's return.
void FeedbackViewController::toggleBreakHeart(Button&)
{
    m_breakHeartConcurrently = !m_breakHeartConcurrently;
}

// --- Fades ---

void FeedbackViewController::fadeLayer(Layer& layer, bool fadeIn, std::function<void()> completion)
{
    auto fade = BasicAnimation::make(AnimatableProperty::Opacity);
    fade->setToValue(fadeIn ? 1.0 : 0.0);
    fade->setDuration(kFade);
    fade->setTimingFunction(TimingFunction::easeInEaseOut());
    if (completion)
        fade->setCompletion([completion = std::move(completion)](Animation&, bool finished) {
            // A fade that was cut short does not run its completion, so the texts change just when
            // the views have really faded out.
            if (finished)
                completion();
        });
    layer.addAnimation(fade, QStringLiteral("fade"));
}

// The last view's fade carries the completion, so it runs once for the whole group; the fades
// start together and last equally long. With no views it does not run.
void FeedbackViewController::fadeViews(const std::vector<View*>& views, bool fadeIn, std::function<void()> completion)
{
    for (std::size_t i = 0; i < views.size(); ++i)
        fadeLayer(views[i]->layer(), fadeIn, i + 1 == views.size() ? completion : nullptr);
}

void FeedbackViewController::fadeOutExecuteClosureFadeInViews(const std::vector<View*>& views,
                                                                std::function<void()> closure)
{
    // Views are held weakly: the page may lose one before the fade ends.
    std::vector<platform::foundation::WeakRef<View>> weakViews(views.begin(), views.end());
    const platform::foundation::WeakRef<FeedbackViewController> weak(this);
    // The closure runs between the two fades, while the views are at opacity 0, so a change of
    // text is not seen as a jump.
    fadeViews(views, false, [weak, weakViews, closure = std::move(closure)] {
        FeedbackViewController* alive = weak.get();
        if (!alive)
            return;
        if (closure)
            closure();
        std::vector<View*> still;
        for (const auto& v : weakViews)
            if (View* view = v.get())
                still.push_back(view);
        alive->fadeViews(still, true, nullptr);
    });
}

// --- The icon ---

void FeedbackViewController::attach(Animation& animation)
{
    // Routes the animation's events to the three animationDid... methods. The callers do this
    // before addAnimation(), so no early event is missed; a completion, where needed, is set
    // separately.
    const platform::foundation::WeakRef<FeedbackViewController> weak(this);
    animation.setReachedTarget([weak](Animation& a) {
        if (FeedbackViewController* alive = weak.get())
            alive->animationDidReachToValue(a);
    });
    animation.setAppliedFrame([weak](Animation& a) {
        if (FeedbackViewController* alive = weak.get())
            alive->animationDidApplyAnimationValue(a);
    });
    animation.setStopped([weak](Animation& a) {
        if (FeedbackViewController* alive = weak.get())
            alive->animationDidStop(a);
    });
}

// Compares identity, not just the key: a late callback from an animation that was replaced or
// removed under that key gives false, so it cannot trigger a step twice.
bool FeedbackViewController::isRunning(const Layer& layer, const QString& key, const Animation& animation) const
{
    return layer.animation(key).get() == &animation;
}

void FeedbackViewController::animateBreakingLine()
{
    auto crack = BasicAnimation::make(AnimatableProperty::StrokeEnd);
    crack->setFromValue(0.0);
    crack->setToValue(1.0);
    crack->setDuration(1.0);
    crack->setTimingFunction(TimingFunction::easeInEaseOut());
    attach(*crack);
    m_breakLineLayer->addAnimation(crack, kBreakingLineAnimation);
}

// A toggle: the first call turns the left half by +4 degrees (0.0698 radians) and the right by -4,
// so they part; the next brings both back to 0. m_isRotated flips before the springs have moved,
// so it tells the target, not the current angle.
void FeedbackViewController::rotateHeartHalves()
{
    const double a = m_isRotated ? 0.0 : kTilt;
    m_isRotated = !m_isRotated;
    for (const bool left : {true, false}) {
        auto tilt = SpringAnimation::make(AnimatableProperty::Rotation);
        tilt->setToValue(left ? a : -a);
        tilt->setBounciness(18);
        tilt->setSpeed(6);
        attach(*tilt);
        (left ? m_leftHeartLayer : m_rightHeartLayer)
            ->addAnimation(tilt, left ? kRotateLeftHeartAnimation : kRotateRightHeartAnimation);
    }
}

void FeedbackViewController::animateHeartToStar()
{
    m_leftHeartLayer->removeFromSuperlayer();
    m_rightHeartLayer->removeFromSuperlayer();
    m_breakLineLayer->removeFromSuperlayer();
    auto grow = SpringAnimation::make(AnimatableProperty::Scale);
    grow->setToValue(AnimatableValue(1.2, 1.2));
    grow->setBounciness(m_springBounciness);
    grow->setSpeed(m_springSpeed);
    attach(*grow);
    m_heartLayer->addAnimation(grow, kScaleHeartAnimation);
}

void FeedbackViewController::animateStar()
{
    ShapeLayer& star = starLayer();
    // Added once; a repeated run finds the star in place and just starts a new spring.
    if (!star.superlayer())
        if (View* icon = m_iconView.get())
            icon->layer().addSublayer(star.shared());
    auto spring = SpringAnimation::make(AnimatableProperty::Scale);
    spring->setFromValue(AnimatableValue(0.0, 0.0));
    spring->setToValue(AnimatableValue(1.0, 1.0));
    spring->setBounciness(12);
    spring->setSpeed(12);
    attach(*spring);
    star.addAnimation(spring, kScaleStarAnimation);
}

void FeedbackViewController::animationDidReachToValue(Animation& animation)
{
    // Reaching 1.2 is just noted; animationDidApplyAnimationValue() ends the growth and starts the
    // shrink.
    if (isRunning(*m_heartLayer, kScaleHeartAnimation, animation))
        m_didReachToValue = true;
    // Removed at the first touch of 0, before the spring can swing past it into a negative scale.
    if (isRunning(*m_heartLayer, kScaleDownHeartAnimation, animation))
        m_heartLayer->removeAnimation(kScaleDownHeartAnimation); // its completion brings the star
    if (isRunning(*m_breakLineLayer, kBreakingLineAnimation, animation)) {
        // The whole heart lies under the halves and would fill the gap between them.
        m_heartLayer->removeFromSuperlayer();
        // Read before rotateHeartHalves() flips it, so true means the halves are apart and about
        // to close.
        if (m_isRotated) {
            // A second crack heals: the line goes, the whole heart is back under the halves.
            m_breakLineLayer->setStrokeEnd(0);
            if (View* icon = m_iconView.get())
                icon->layer().insertSublayer(m_heartLayer, 0);
        }
        rotateHeartHalves();
    }
    if (isRunning(*m_leftHeartLayer, kRotateLeftHeartAnimation, animation)
        || isRunning(*m_rightHeartLayer, kRotateRightHeartAnimation, animation)) {
        // In the concurrent mode the text has its own fade in, so nothing is started here.
        if (!m_breakHeartConcurrently)
            fadeViews(textAndButtons(), true, nullptr);
    }
}

void FeedbackViewController::animationDidApplyAnimationValue(Animation& animation)
{
    // The scale springs around 1.2, so once that has been reached a frame at 1.17 leaves the
    // growth running, and one at 1.2 or above starts the shrink.
    if (isRunning(*m_heartLayer, kScaleHeartAnimation, animation) && m_didReachToValue) {
        if (animation.toValue()[0] <= m_heartLayer->scale().x) {
            // At or beyond 1.2 after reaching it: down to nothing, keeping the velocity.
            const AnimatableValue velocity = static_cast<SpringAnimation&>(animation).velocity();
            // The velocity is taken before the growth is removed. The shrink runs under its own
            // key, which lets the checks tell the two phases apart.
            m_heartLayer->removeAnimation(kScaleHeartAnimation);
            auto shrink = SpringAnimation::make(AnimatableProperty::Scale);
            shrink->setToValue(AnimatableValue(0.0, 0.0));
            shrink->setVelocity(velocity);
            shrink->setBounciness(12);
            shrink->setSpeed(12);
            attach(*shrink);
            const platform::foundation::WeakRef<FeedbackViewController> weak(this);
            // The finished flag is not looked at, because animationDidReachToValue() ends this
            // animation by removing it at 0. Clearing m_didReachToValue readies the next growth.
            shrink->setCompletion([weak](Animation&, bool) {
                if (FeedbackViewController* alive = weak.get()) {
                    alive->animateStar();
                    alive->m_didReachToValue = false;
                }
            });
            m_heartLayer->addAnimation(shrink, kScaleDownHeartAnimation);
        }
    }
    // Opacity follows scale: at half size the heart is half transparent, and at 0 it is gone. The
    // star below does the reverse, turning from invisible at 0 to opaque at 1.
    if (isRunning(*m_heartLayer, kScaleDownHeartAnimation, animation))
        m_heartLayer->setOpacity(m_heartLayer->scale().x);
    if (isRunning(starLayer(), kScaleStarAnimation, animation))
        starLayer().setOpacity(starLayer().scale().x);
}

// Nothing hangs on stopping; the steps follow from reached values, applied frames and completions.
void FeedbackViewController::animationDidStop(Animation&) {}

} // namespace quillory
