/*
 * Plays the scene as a chain of steps, each scheduling the next. The backdrop and hints fade in
 * over 0.5 s, the pointer glides at 1.0 s, the oval appears at about 2.0 s, the drag runs from
 * about 3.0 to 4.5 s, and the release comes about a second later. Its completion leads to
 * finishSimulation(), which gives the pointer back and fades the scene out, and then to
 * endTutorial(). The flag m_backgroundIsClear is shared by the fades and tells them which way to
 * go.
 */
#include "tutorial/QuilloryTutorial.h"

#include "core/QLRLog.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/layers/Animation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Window.h"
#include "statusitem/DraggedViewAnimations.h"
#include "statusitem/MainScreen.h"
#include "toolkit/QuilloryAppearance.h"
#include "tutorial/TutorialPanelViewController.h"

namespace quillory {

using namespace platform::graphics;
using namespace platform::layers;
namespace MainQueue = platform::foundation::MainQueue;
using platform::ui::Pointer;
using platform::ui::View;
using platform::ui::Window;

namespace {
constexpr double kFade = 0.5;
constexpr double kBackdropAlpha = 0.8;

QString describe(const Rect& r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

// Turns the top bar's (-10, -400) so that the 400 points lead away from the given edge, with y
// growing upwards: (-10, 400) for the bottom, (400, -10) for the left and (-400, -10) for the
// right. The 10 point drift stays to the left at top and bottom and becomes a downward one at the
// sides.
Point QuilloryTutorial::simulatedDragTranslationFrom(platform::ui::ScreenEdge edge)
{
    const Point t = simulatedDragTranslation;
    switch (edge) {
    case platform::ui::ScreenEdge::Top:
        return t;
    case platform::ui::ScreenEdge::Bottom:
        return Point(t.x, -t.y);
    case platform::ui::ScreenEdge::Left:
        return Point(-t.y, t.x);
    case platform::ui::ScreenEdge::Right:
        return Point(t.y, t.x);
    }
    return t;
}

QuilloryTutorial::QuilloryTutorial(TutorialPanelViewController& panelViewController)
    : m_panelViewController(panelViewController)
{
}

QuilloryTutorial::~QuilloryTutorial()
{
    // First, so that delayed steps and completions still pending find the tutorial gone instead of
    // running on a half-destroyed object.
    revokeWeakHandles();
    // A run cut short (the program quits mid-run) still gives the pointer back.
    showPointer();
}

// The image view changes owner during a run: it is held here until startTutorial() hands it to the
// panel's view, and finishSimulation() takes it back. The weak reference finds it in either place,
// and a new one is made only when that reference is empty.
platform::ui::ImageView& QuilloryTutorial::fakeMouseCursor()
{
    if (!m_fakeMouseCursor) {
        const Image arrow = Pointer::arrowImage();
        m_ownedFakeMouseCursor = std::make_unique<platform::ui::ImageView>(arrow, Rect(Point(), arrow.size()));
        m_ownedFakeMouseCursor->setIdentifier(QStringLiteral("fakeMouseCursor"));
        m_ownedFakeMouseCursor->setHitTestingEnabled(false);
        m_fakeMouseCursor = m_ownedFakeMouseCursor.get();
    }
    return *m_fakeMouseCursor.get();
}

// The step is guarded: one that falls due after the tutorial has been destroyed does nothing.
void QuilloryTutorial::afterDelay(double seconds, void (QuilloryTutorial::*step)())
{
    MainQueue::asyncAfter(seconds, platform::foundation::guarded(this, [this, step] { (this->*step)(); }));
}

// The flag pairs one unhide with the one hide in startTutorial(), so the later call from the
// destructor does nothing after a full run.
void QuilloryTutorial::showPointer()
{
    if (!m_pointerHidden)
        return;
    m_pointerHidden = false;
    Pointer::current().unhide();
}

void QuilloryTutorial::startTutorial()
{
    QLR_LOG(QStringLiteral("startTutorial()"));
    if (m_started) {
        QLR_LOG(QStringLiteral("the tutorial plays once; ignored"));
        return;
    }
    // Set before the delegate is told, so a startTutorial() made from inside tutorialWillStart()
    // is ignored as well. It is not reset, which is what limits the object to one run.
    m_started = true;
    if (m_delegate)
        m_delegate->tutorialWillStart();
    platform::ui::Application::shared().activateIgnoringOtherApps();
    Pointer::current().hide();
    m_pointerHidden = true;
    platform::foundation::NotificationCenter::defaultCenter().post(willStartNotification, this);

    TutorialPanelViewController& panel = m_panelViewController;
    if (const auto screen = MainScreen::frame()) {
        platform::ui::ImageView& cursor = fakeMouseCursor();
        // From screen coordinates to the panel's, less the tip's offset. A pointer at (500, 700)
        // on a screen whose origin is (0, 0) puts the image at (495, 681), with its tip where the
        // real pointer was.
        cursor.setFrameOrigin(Pointer::current().location() - fakeCursorOffset - screen->origin);
        if (m_ownedFakeMouseCursor)
            panel.view().addSubview(std::move(m_ownedFakeMouseCursor));
    }
    const Rect statusItem = panel.statusItemRectInWindow();
    platform::foundation::StandardOutput::writeLine(QStringLiteral("statusItemRectInWindow ") + describe(statusItem));
    // The oval waits hidden on the fake status item until showDraggedView().
    panel.draggedView().setFrameOrigin(statusItem.origin);
    panel.draggedView().setHidden(true);

    Window* window = panel.window();
    // Translucency needs a compositor, asked at every start: without one the dimming
    // still runs on its timeline but is not painted, and the window shows only the scene.
    Layer& backdrop = panel.backdropLayer();
    backdrop.setFrame(panel.view().bounds());
    backdrop.setHidden(!Window::isCompositing());
    if (window && !window->isVisible())
        window->orderFront();

    // Must come before animateBackground(), which flips the flag that gives the hints their
    // direction; the other way round they would fade out here.
    fadeTutorialHints();
    animateBackground(nullptr);
    // Counted from now, not from the end of the 0.5 s fade, so the full scene rests for half a
    // second before the pointer moves.
    afterDelay(1.0, &QuilloryTutorial::pointAtStatusItem);
    if (m_delegate)
        m_delegate->tutorialDidStart();
}

void QuilloryTutorial::pointAtStatusItem()
{
    moveFakeCursorToStatusItem(
        platform::foundation::guarded(this, [this] { afterDelay(0.5, &QuilloryTutorial::showDraggedView); }));
}

// Glides the drawn pointer until its tip is on the status item's centre; the completion belongs to
// the transaction that holds the glide.
void QuilloryTutorial::moveFakeCursorToStatusItem(std::function<void()> completion)
{
    platform::ui::ImageView& cursor = fakeMouseCursor();
    Layer& layer = cursor.layer();
    const Point target = m_panelViewController.statusItemRectInWindow().center() - fakeCursorOffset;
    auto glide = BasicAnimation::make(AnimatableProperty::Position);
    glide->setDuration(0.5);
    glide->setTimingFunction(TimingFunction::easeInEaseOut());
    // Starts from where the layer is on the screen at this moment, read before the frame is
    // changed below.
    glide->setFromValue(AnimatableValue(layer.presentation().position));
    glide->setToValue(AnimatableValue(target));
    Transaction::begin();
    Transaction::setCompletion(std::move(completion));
    layer.addLayerAnimation(glide, QStringLiteral("position"));
    // The view itself moves to the target too, so the pointer stays there when the animation no
    // longer supplies its position.
    cursor.setFrameOrigin(target);
    Transaction::commit();
}

void QuilloryTutorial::showDraggedView()
{
    m_panelViewController.draggedView().setHidden(false);
    m_panelViewController.draggedViewAnimations().animateDraggingView();
    afterDelay(1.0, &QuilloryTutorial::runSimulation);
}

void QuilloryTutorial::runSimulation()
{
    m_simulation = std::make_unique<SimulationAnimation>(1.5, TimingFunction::easeInEaseOut());
    m_simulation->setFrameRate(60);
    // Needed before start(): each frame reaches the panel through the delegate, and the end is
    // reported to it.
    m_simulation->setDelegate(this);
    m_simulation->start();
}

void QuilloryTutorial::animationDidEnd(SimulationAnimation& animation)
{
    // Sent from inside the animation's last frame: it goes on the next turn.
    if (m_simulation.get() == &animation)
        platform::foundation::deleteLater(std::move(m_simulation));
    afterDelay(1.0, &QuilloryTutorial::simulateMouseUp);
}

void QuilloryTutorial::simulateMouseUp()
{
    m_active = true;
    // No mouse event stands behind this release, hence the null. The rest of the run hangs on its
    // completion.
    m_panelViewController.forceMouseUp(nullptr, platform::foundation::guarded(this, [this] { finishSimulation(); }));
}

void QuilloryTutorial::finishSimulation()
{
    TutorialPanelViewController& panel = m_panelViewController;
    Window* window = panel.window();
    const Rect statusItem = panel.statusItemRectInWindow();
    // The pointer is warped in screen coordinates. With the item's centre at (1000, 890) and the
    // bar at the top, the end is (990, 490). Without a window the rectangle is used unconverted.
    const Rect onScreen = window ? window->convertRectToScreen(statusItem) : statusItem;
    const Point end = onScreen.center() + simulatedDragTranslationFrom(panel.edge());
    // The pointer is always shown again, screen or not; only the warp and taking the
    // drawn pointer away need a screen.
    showPointer();
    if (MainScreen::frame()) {
        Pointer::current().warp(end);
        // Ownership comes back from the panel's view. The downcast holds because fakeMouseCursor()
        // makes nothing but an ImageView; a pointer that was never added has no superview and is
        // left alone.
        if (View* cursor = m_fakeMouseCursor.get(); cursor && cursor->superview())
            m_ownedFakeMouseCursor.reset(static_cast<platform::ui::ImageView*>(cursor->removeFromSuperview().release()));
    }
    fadeTutorialHints();
    // Captured now, so a setDelegate() during the last fade does not change who is told of the
    // end. The delegate has to live until that fade is over.
    QuilloryTutorialDelegate* delegate = m_delegate;
    animateBackground(platform::foundation::guarded(this, [this, delegate] { endTutorial(delegate); }));
    m_active = false;
}

void QuilloryTutorial::endTutorial(QuilloryTutorialDelegate* delegate)
{
    if (Window* window = m_panelViewController.window(); window && window->isVisible())
        window->orderOut();
    platform::ui::Application::shared().hide();
    // Before the delegate is called, so that isPlaying() already answers false there.
    m_finished = true;
    // Last: the owner may let this tutorial go from here (deferred).
    if (delegate)
        delegate->tutorialDidFinish();
}

// Fades the arrow and the text together, or neither if one is absent.
void QuilloryTutorial::fadeTutorialHints()
{
    View* arrow = m_panelViewController.arrowImageView();
    View* text = m_panelViewController.tutorialText();
    if (!arrow || !text)
        return;
    fadeHint(*arrow);
    fadeHint(*text);
}

void QuilloryTutorial::fadeHint(View& view)
{
    auto fade = BasicAnimation::make(AnimatableProperty::Opacity);
    fade->setDuration(kFade);
    fade->setTimingFunction(TimingFunction::easeInEaseOut());
    // The flag still describes the background before its own fade: true at the start, so the hints
    // go from 0 to 1, and false at the end, so they go from 1 to 0.
    fade->setFromValue(AnimatableValue(m_backgroundIsClear ? 0.0 : 1.0));
    fade->setToValue(AnimatableValue(m_backgroundIsClear ? 1.0 : 0.0));
    view.layer().addAnimation(fade, QStringLiteral("opacity"));
}

void QuilloryTutorial::animateBackground(std::function<void()> completion)
{
    // Read at every call: a theme change mid-run gives the end fade the new colour.
    const Color dim = QuilloryAppearance::sharedInstance().backgroundColor().withAlpha(kBackdropAlpha);
    // The clear end keeps the dim colour's components, so the fade only changes alpha.
    const Color clear = dim.withAlpha(0);
    auto fade = BasicAnimation::make(AnimatableProperty::BackgroundColor);
    fade->setDuration(kFade);
    fade->setTimingFunction(TimingFunction::easeInEaseOut());
    fade->setFromValue(AnimatableValue(m_backgroundIsClear ? clear : dim));
    fade->setToValue(AnimatableValue(m_backgroundIsClear ? dim : clear));
    // The completion runs whatever the fade reports in its arguments, as endTutorial() depends on
    // it.
    if (completion)
        fade->setCompletion([completion = std::move(completion)](Animation&, bool) { completion(); });
    m_panelViewController.backdropLayer().addAnimation(fade, QStringLiteral("backgroundColor"));
    // Flipped as soon as the fade is added, not when it ends: the first call goes from clear to
    // dim, the next from dim to clear.
    m_backgroundIsClear = !m_backgroundIsClear;
}

} // namespace quillory
