/*
 * Runs a window on top of one QWindow: frame, key status and content are kept here, while the
 * nested Host turns Qt events into the toolkit's own and paints the layer tree into a backing
 * store. Mouse and wheel input is laid out, hit-tested and handed to a view; keys go to the first
 * responder. Drawing runs the other way: changed rectangles gather in m_dirty until one posted
 * displayIfNeeded() hands them to Host::paint(). The live windows, the key window and the system
 * hooks are shared by all windows. Handlers may destroy the window, so sendMouseEvent() and
 * close() ask a weak handle afterwards.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/QtCoordinates.h"
#include "platform/layers/Renderer.h"
#include "platform/layers/RectUnion.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QBackingStore>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace platform::ui {

using graphics::Point;
using graphics::QtCoordinates;
using graphics::Rect;
using graphics::Size;

namespace {

// Holds bare pointers and owns nothing: the constructor adds a window and the destructor erases
// it. Being a function-local static, the list exists before the first window does, whatever the
// order of static initialisation.
std::vector<Window*>& liveWindows()
{
    static std::vector<Window*> windows;
    return windows;
}

// Weak, so a key window that is destroyed reads as "no key window" although its destructor does
// not clear this.
foundation::WeakRef<Window>& keyWindowRef()
{
    static foundation::WeakRef<Window> key;
    return key;
}

// Null until setSystemHooks() is called, so callers test it at each use. The reference lets the
// setter write the pointer itself.
WindowSystemHooks*& hooksRef()
{
    static WindowSystemHooks* hooks = nullptr;
    return hooks;
}

// The debugging switch: windows at the shielding level become plain windows.
bool panelsAsWindows()
{
    // Unset, empty and exactly "0" mean off; any other text, "false" included, means on. The
    // variable is read afresh on each call.
    const char* value = std::getenv("QUILLORY_PANELS_AS_WINDOWS");
    return value && *value && std::string(value) != "0";
}

// QWindow's own "no maximum".
constexpr int kNoMaximumSize = (1 << 24) - 1;

// More separate pieces than this and a new one joins the piece it grows least.
constexpr std::size_t kMaxDirtyRects = 16;

Rect boundingRect(const std::vector<Rect>& pieces)
{
    Rect all;
    for (const Rect& r : pieces)
        all = all.united(r);
    return all;
}

double now() { return foundation::Clock::current().monotonic(); }

} // namespace

// Weak handles, because a view may be destroyed between a press and its release: the handle then
// reads null and the rest of that press goes nowhere.
struct Window::ResponderState {
    foundation::WeakRef<Responder> firstResponder;
    foundation::WeakRef<View> mouseDownView;
    foundation::WeakRef<View> rightMouseDownView;
};

// The Qt side: one QWindow with its backing store; every event goes to the owner.
class Window::Host : public QWindow {
public:
    explicit Host(ui::Window& owner) : m_owner(owner) {}

    // A hidden window holds no pixels: the store goes at order-out and the first paint
    // after the next show makes it again.
    void releaseBackingStore() { m_store.reset(); }
    bool hasBackingStore() const { return bool(m_store); }

    // Repaints `dirtyUp` (y-up window coordinates; empty = everything).
    void paint(const std::vector<Rect>& dirtyUp)
    {
        // The caller has already emptied m_dirty, but nothing is lost by returning here: the
        // Expose event that comes when the window is exposed paints everything.
        if (!isExposed())
            return;
        const QSize size = this->size();
        if (size.isEmpty())
            return;
        // Made and sized at paint time, not in the resize event, so a window that is never exposed
        // gets no pixels and several resizes in a row cost one reallocation.
        if (!m_store)
            m_store = std::make_unique<QBackingStore>(this);
        if (m_store->size() != size)
            m_store->resize(size);
        const QtCoordinates local(size.height());
        const QRect all(QPoint(0, 0), size);
        QRegion region;
        if (dirtyUp.empty()) {
            region = all;
        } else {
            // Pieces with fractional edges grow to whole pixels, so that no half-covered row is
            // left stale: one from 69.5 to 79.5 covers 69 to 80. The cut with `all` keeps them
            // inside the store.
            std::vector<QRect> rects;
            for (const Rect& r : dirtyUp)
                rects.push_back(local.toQt(r).toAlignedRect().intersected(all));
            region = layers::regionOfRects(rects);
        }
        if (region.isEmpty())
            return;
        // Everything up to endPaint() must stay within this region: the rest of the store keeps
        // the last frame.
        m_store->beginPaint(region);
        if (QPaintDevice* device = m_store->paintDevice()) {
            {
                QPainter painter(device);
                painter.setClipRegion(region);
                // Source mode replaces the old pixels, alpha included. With the usual blending, a
                // translucent background would grow denser with each repaint. The backdrop, when
                // set, replaces the colour in the same way, and the content then blends over both.
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillRect(all, m_owner.m_backgroundColor.toQColor());
                if (!m_owner.m_backdrop.isNull())
                    painter.drawImage(QRectF(all), m_owner.m_backdrop);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                // The renderer gets the y-up pieces as they came, with the height to flip them;
                // the clip set above, already rounded to pixels, bounds what it can touch.
                if (View* content = m_owner.m_contentView)
                    layers::Renderer::render(painter, content->layer(), size.height(), dirtyUp);
            }
            // The painter has ended with its block, so the hooks read finished pixels. The device
            // type is tested because only an image may be cast to QImage, and handle() because
            // winId() would otherwise create a native window.
            WindowSystemHooks* hooks = hooksRef();
            if (hooks && device->devType() == QInternal::Image && handle()) {
                const auto& pixels = *static_cast<const QImage*>(device);
                const double ratio = pixels.devicePixelRatio();
                const QRect bounds = region.boundingRect();
                // Logical units become device pixels, rounded outwards. At a ratio of 1.5, bounds
                // at 3 with size 5 run from 4.5 to 12 and become 4 to 12. The cut with the image's
                // own rectangle keeps the hooks from reading past its edge.
                const QRect repainted = QRectF(QPointF(bounds.topLeft()) * ratio, QSizeF(bounds.size()) * ratio)
                                            .toAlignedRect()
                                            .intersected(pixels.rect());
                hooks->windowDidPaint(m_owner, quintptr(winId()), pixels, repainted);
            }
        }
        // Closes beginPaint() even when there was no device to paint on; the flush then sends just
        // the repainted region to the screen.
        m_store->endPaint();
        m_store->flush(region);
    }

protected:
    // Cases that return true are finished here. Those that break go on to QWindow::event(), so Qt
    // still does its own handling of moves, enter and leave, and focus.
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::UpdateRequest:
            // Pending layout and pieces are settled first, so that the full paint shows current
            // content. The full paint is needed because a store made anew after order-out holds no
            // earlier frame.
            m_owner.displayIfNeeded();
            paint({});
            return true;
        case QEvent::Resize:
        case QEvent::Move:
            // A placed window hears its frame from the placer: Qt's idea of where a
            // docked window is goes stale when the tray moves.
            if (isVisible() && !m_owner.m_placedBySystem)
                m_owner.nativeGeometryChanged(Screens::fromQtGlobal(QRectF(geometry())));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            mouse(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::Wheel:
            wheel(static_cast<QWheelEvent*>(event));
            return true;
        case QEvent::Enter:
            entered(static_cast<QEnterEvent*>(event));
            break;
        case QEvent::Leave:
            m_owner.pointerLeft();
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            key(static_cast<QKeyEvent*>(event));
            return true;
        case QEvent::InputMethod: {
            auto* im = static_cast<QInputMethodEvent*>(event);
            InputMethodEvent ours;
            ours.commitString = im->commitString();
            ours.preeditString = im->preeditString();
            ours.replacementStart = im->replacementStart();
            ours.replacementLength = im->replacementLength();
            // Of the attributes only the cursor position is taken; formatting is passed over. With
            // more than one cursor entry the last wins.
            for (const auto& attribute : im->attributes()) {
                if (attribute.type == QInputMethodEvent::Cursor)
                    ours.preeditCursor = attribute.start;
            }
            m_owner.sendInputMethodEvent(ours);
            return true;
        }
        case QEvent::InputMethodQuery: {
            // One query can ask for several values, so each bit is tested by itself. The answers
            // come from the responder that has the keyboard now, which is why a change of first
            // responder asks Qt to query again. The rectangle is flipped into Qt's y-down
            // coordinates with the present height.
            auto* query = static_cast<QInputMethodQueryEvent*>(event);
            Responder* first = m_owner.firstResponder();
            if (query->queries() & Qt::ImEnabled)
                query->setValue(Qt::ImEnabled, first && first->acceptsInputMethod());
            if (query->queries() & Qt::ImCursorRectangle) {
                const Rect r = first ? first->inputMethodCursorRect() : Rect();
                query->setValue(Qt::ImCursorRectangle, QtCoordinates(height()).toQt(r));
            }
            query->accept();
            return true;
        }
        case QEvent::FocusIn:
            m_owner.nativeFocusChanged(true);
            break;
        case QEvent::FocusOut:
            m_owner.nativeFocusChanged(false);
            break;
        case QEvent::Close:
            // The window manager's close button: the same path as close().
            m_owner.close();
            // Ignored, so that Qt takes the close as refused and does not tear down the QWindow
            // itself; close() has already done the hiding.
            event->ignore();
            return true;
        default:
            break;
        }
        return QWindow::event(event);
    }

private:
    // Fills in what mouse and enter events share; the caller adds type, button and clicks. The
    // time comes from now() and not from Qt's event, so it compares with the times the send
    // methods put on events that carry none.
    MouseEvent located(const QSinglePointEvent* qt)
    {
        MouseEvent event;
        event.window = &m_owner;
        event.timestamp = now();
        event.locationInWindow = QtCoordinates(height()).fromQt(qt->position());
        event.locationOnScreen = Screens::fromQtGlobal(qt->globalPosition());
        event.modifiers = ModifierFlags::fromQt(int(qt->modifiers()));
        return event;
    }

    // A pointer that arrives in one jump sends no motion after its enter: the tracking
    // areas under it hear of it now.
    void entered(QEnterEvent* qt)
    {
        MouseEvent event = located(qt);
        event.type = MouseEvent::Type::MouseEntered;
        m_owner.sendMouseEvent(event);
    }

    void mouse(QMouseEvent* qt)
    {
        MouseEvent event = located(qt);
        const bool right = qt->button() == Qt::RightButton;
        // For plain motion Qt names no button, so the number stays 0 there; held buttons are
        // looked up separately below.
        event.buttonNumber = right ? 1 : (qt->button() == Qt::MiddleButton ? 2 : 0);
        switch (qt->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (qt->button() == Qt::MiddleButton)
                return;
            // Qt sends a second press before its double click: for the right button, which
            // counts no clicks, that press was the whole of it (two would toggle twice).
            if (right && qt->type() == QEvent::MouseButtonDblClick)
                return;
            event.type = right ? MouseEvent::Type::RightMouseDown : MouseEvent::Type::LeftMouseDown;
            // Qt's double click stands for the second press, so the count goes 1, then 2. It never
            // goes higher, and a release always reports 1.
            event.clickCount = qt->type() == QEvent::MouseButtonDblClick ? 2 : 1;
            break;
        case QEvent::MouseButtonRelease:
            if (qt->button() == Qt::MiddleButton)
                return;
            event.type = right ? MouseEvent::Type::RightMouseUp : MouseEvent::Type::LeftMouseUp;
            event.clickCount = 1;
            break;
        default:
            // button() names what changed and is empty for motion, so buttons() tells whether the
            // left one is held. Motion with just the right button down counts as a plain move.
            event.type = (qt->buttons() & Qt::LeftButton) ? MouseEvent::Type::LeftMouseDragged : MouseEvent::Type::MouseMoved;
            // The jump of our own warp is no motion of the user's.
            if (Pointer::current().isWarpMotion(event.locationOnScreen))
                return;
            break;
        }
        m_owner.sendMouseEvent(event);
    }

    // Qt gives a wheel's steps in eighths of a degree (120 a notch) and a touchpad's
    // movement in pixels; positive is towards the content's top and left, as ours.
    void wheel(QWheelEvent* qt)
    {
        ScrollWheelEvent event;
        event.window = &m_owner;
        event.timestamp = now();
        event.locationInWindow = QtCoordinates(height()).fromQt(qt->position());
        event.modifiers = ModifierFlags::fromQt(int(qt->modifiers()));
        // Pixel movement is preferred when the device gives it, and is marked precise because it
        // needs no scaling. A wheel without it goes through the line setting instead.
        if (!qt->pixelDelta().isNull()) {
            event.hasPreciseScrollingDeltas = true;
            event.scrollingDeltaX = qt->pixelDelta().x();
            event.scrollingDeltaY = qt->pixelDelta().y();
        } else {
            // With the wheel set to 3 lines, `lines` is 3 / 120 = 0.025, so one notch of 120
            // scrolls 3 and a fine wheel's step of 40 scrolls 1.
            const double lines = QGuiApplication::styleHints()->wheelScrollLines() / 120.0;
            event.scrollingDeltaX = qt->angleDelta().x() * lines;
            event.scrollingDeltaY = qt->angleDelta().y() * lines;
        }
        m_owner.sendScrollWheelEvent(event);
    }

    void key(QKeyEvent* qt)
    {
        KeyEvent event;
        event.window = &m_owner;
        event.timestamp = now();
        event.key = KeyEvent::keyFromQt(qt->key());
        event.isRepeat = qt->isAutoRepeat();
        // A modifier key gives FlagsChanged for its press and its release alike: the handler has
        // to read the modifiers to tell which it was.
        if (event.key == Key::ModifierKey) {
            // Qt's own modifier state lags on X11; ask the keyboard.
            event.type = KeyEvent::Type::FlagsChanged;
            event.modifiers = ModifierFlags::fromQt(int(QGuiApplication::queryKeyboardModifiers()));
        } else {
            event.type = qt->type() == QEvent::KeyPress ? KeyEvent::Type::KeyDown : KeyEvent::Type::KeyUp;
            event.modifiers = ModifierFlags::fromQt(int(qt->modifiers()));
            event.characters = qt->text();
            event.charactersIgnoringModifiers = qt->text();
        }
        m_owner.sendKeyEvent(event);
    }

    ui::Window& m_owner;
    std::unique_ptr<QBackingStore> m_store;
};

// Construction ------------------------------------------------------------------------

Window::Window(const Rect& contentRect, std::uint32_t styleMask)
    : m_host(std::make_unique<Host>(*this))
    , m_frame(contentRect)
    , m_styleMask(styleMask)
    , m_responders(std::make_unique<ResponderState>())
{
    // Listed before windowCreated(), so allWindows() already has it during that call. The host
    // gets its geometry but no native window yet; orderFront() creates that, after the flags are
    // applied.
    liveWindows().push_back(this);
    m_host->setGeometry(Screens::toQtGlobal(contentRect).toAlignedRect());
    Application::shared().windowCreated(Application::WindowToken());
}

// Settles whether the keyboard has left the application. Focus on one of our hosts or on a popup
// changes nothing. Focus on another QWindow ends key status at once. No focus at all does so too,
// unless the key window still awaits its focus-in: that one is given focusHandOverSeconds.
void Window::focusMovedTo(QWindow* focus)
{
    // Focus leaving all of our windows makes the application inactive. A menu of ours
    // taking the keyboard leaves the key window key: the popover stays open under its
    // own action menu.
    const bool ours = focus
                      && (focus->type() == Qt::Popup
                          || std::any_of(liveWindows().begin(), liveWindows().end(),
                                         [focus](Window* w) { return w->m_host.get() == focus; }));
    if (ours)
        return;
    Window* key = keyWindowRef().get();
    // Qt reports none of ours when a focus-out is not followed at once by a focus-in: on
    // a slow desktop, also the gap while the window manager hands the keyboard from the
    // window that had it to the one just made key. That one stays key while the keyboard
    // may still come, and goes if it is elsewhere still once the hand-over time is over.
    if (key && key->m_awaitingFocus && !focus) {
        // A wait that is running is not started again, so repeated reports of "no focus" cannot
        // put off its end.
        if (!key->m_focusHandOver.isScheduled()) {
            // The task may run after the window is gone, so it holds a weak handle and not the
            // pointer.
            const foundation::WeakRef<Window> weak(key);
            key->m_focusHandOver = foundation::ScheduledTask::after(focusHandOverSeconds, [weak] {
                Window* waited = weak.get();
                if (!waited)
                    return;
                waited->m_focusHandOver.clear();
                // A focus-in would have ended the wait, another of ours taken key status.
                if (keyWindowRef().get() == waited)
                    keyboardLeft();
            });
        }
        return;
    }
    keyboardLeft();
}

void Window::keyboardLeft()
{
    // The key window is cleared before it resigns, so isKeyWindow() is already false for those who
    // hear didResignKey. The application is told even when no window was key.
    if (Window* key = keyWindowRef().get()) {
        keyWindowRef().reset();
        key->resignKey();
    }
    Application::shared().windowActivationChanged(Application::WindowToken(), nullptr);
}

Window::~Window()
{
    // Done first, so that from here on weak handles, the key window's among them, read null while
    // the rest is torn down. No resignKey() runs and no willClose is posted on this path.
    revokeWeakHandles();
    m_focusHandOver.cancel();
    // Hiding the host below can move the focus; focusMovedTo() must no longer count this window as
    // one of ours by then.
    std::erase(liveWindows(), this);
    Application::shared().windowDestroyed(Application::WindowToken(), this);
    if (m_visible && !m_placedBySystem) {
        // Read before hiding, so the hooks are given the id the window was shown under.
        const quintptr id = nativeWindowId();
        m_host->hide();
        // What the hooks hold for it (a keyboard grab) goes with it.
        if (WindowSystemHooks* hooks = hooksRef())
            hooks->windowDidHide(*this, id);
    }
    // m_contentView is a bare pointer into one of the two owners below, and detaching reaches into
    // the view's layer, so it comes before they free the view. The host goes last.
    detachContent();
    m_contentViewController.reset();
    m_ownedContent.reset();
    m_host.reset();
}

std::vector<Window*> Window::allWindows() { return liveWindows(); }
Window* Window::keyWindow() { return keyWindowRef().get(); }
void Window::setSystemHooks(WindowSystemHooks* hooks) { hooksRef() = hooks; }
WindowSystemHooks* Window::systemHooks() { return hooksRef(); }
// Without hooks there is nobody to ask, and compositing is taken to be on.
bool Window::isCompositing() { return !hooksRef() || hooksRef()->isCompositing(); }

quintptr Window::nativeWindowId() const
{
    // winId() would create the native window as a side effect, so 0 is returned for a host that
    // has none.
    return m_host->handle() ? quintptr(m_host->winId()) : 0;
}

void Window::setStyleMask(std::uint32_t styleMask)
{
    m_styleMask = styleMask;
    applyNativeFlags();
}

void Window::setTitle(const QString& title)
{
    m_title = title;
    m_host->setTitle(title);
}

void Window::setIdentifier(const QString& identifier)
{
    m_identifier = identifier;
    m_host->setObjectName(identifier);
}

// Content -----------------------------------------------------------------------------

void Window::detachContent()
{
    if (!m_contentView)
        return;
    // The first responder is dropped without being asked to resign: its view is leaving and a
    // refusal could not be honoured. A responder outside the content stays.
    if (m_responders->firstResponder) {
        if (auto* v = dynamic_cast<View*>(m_responders->firstResponder.get()); v && v->isDescendantOf(*m_contentView))
            m_responders->firstResponder.reset();
    }
    // The handler calls back into this window, so it must come off before the view goes to another
    // owner.
    m_contentView->layer().setInvalidationHandler(nullptr);
    m_contentView->setHostWindow(View::WindowToken(), nullptr);
    m_contentView = nullptr;
}

void Window::attachContent(View* view)
{
    m_contentView = view;
    if (!view)
        return;
    // The view is sized before the invalidation handler goes in, so fitting it reports no pieces;
    // the whole window is marked once at the end instead. Content always fills the window from (0,
    // 0), whatever frame it came with.
    view->setHostWindow(View::WindowToken(), this);
    view->setFrame(Rect(0, 0, m_frame.width(), m_frame.height()));
    view->layer().setInvalidationHandler(
        foundation::guarded(this, [this](const Rect& region) { setNeedsDisplayInRect(region); }));
    view->setNeedsLayout();
    setNeedsDisplayInRect(Rect(0, 0, m_frame.width(), m_frame.height()));
}

void Window::setContentView(std::unique_ptr<View> view)
{
    // The controller hears of it while its view is still in the window. A hidden window skips
    // this, as orderOut() has already told it.
    if (m_contentViewController && m_visible)
        m_contentViewController->viewDisappearing();
    detachContent();
    // The content has one owner: the controller or m_ownedContent. Each setter empties the other,
    // after detachContent() has let go of the view.
    m_contentViewController.reset();
    m_ownedContent = std::move(view);
    attachContent(m_ownedContent.get());
}

void Window::setContentViewController(std::unique_ptr<ViewController> controller)
{
    if (m_contentViewController && m_visible)
        m_contentViewController->viewDisappearing();
    detachContent();
    m_ownedContent.reset();
    m_contentViewController = std::move(controller);
    if (!m_contentViewController)
        return;
    // view() loads the view now if it was not loaded. The controller goes on owning it and the
    // window keeps just the pointer.
    attachContent(&m_contentViewController->view());
    // In a hidden window the appear call waits for orderFront().
    if (m_visible)
        m_contentViewController->viewAppearing();
}

std::unique_ptr<View> Window::takeContentView()
{
    // Gives up only a view set through setContentView(). One that belongs to a controller stays,
    // and the caller gets null.
    if (!m_ownedContent)
        return nullptr;
    detachContent();
    return std::move(m_ownedContent);
}

// Geometry ----------------------------------------------------------------------------

void Window::setFrame(const Rect& frame)
{
    if (frame == m_frame)
        return;
    const Rect old = m_frame;
    // Stored before the host is told, so that the move or resize Qt reports back finds an equal
    // frame in setPlacedFrame() and stops there instead of going round again.
    m_frame = frame;
    if (!m_placedBySystem)
        m_host->setGeometry(Screens::toQtGlobal(frame).toAlignedRect());
    frameDidChange(old);
}

void Window::setFrameOrigin(Point origin) { setFrame(Rect(origin, m_frame.size)); }

void Window::setFrameTopLeftPoint(Point topLeft)
{
    // y grows upwards and the origin is the bottom-left corner: a top edge at 900 with a height of
    // 300 puts the origin at 600. setContentSize() works from the same edge, so shrinking that
    // window to 200 moves its origin up to 700.
    setFrame(Rect(topLeft.x, topLeft.y - m_frame.height(), m_frame.width(), m_frame.height()));
}

void Window::setContentSize(Size size)
{
    // Keep the top edge where it is, as a title-barred window grows downwards.
    setFrame(Rect(m_frame.x(), m_frame.maxY() - size.height, size.width, size.height));
}

void Window::center()
{
    // On the main screen (the one with the status item), within its work area.
    const std::optional<Screen> main = Screens::main();
    if (!main)
        return;
    // The work area may start anywhere, so its own origin is added to both results. With y 0,
    // height 900 and a window 300 high, 600 is free: 400 goes below and 200 above.
    const Rect area = main->visibleFrame;
    const double x = area.x() + (area.width() - m_frame.width()) / 2;
    // A little above the middle: a third of the free height above, two thirds below.
    const double y = area.y() + (area.height() - m_frame.height()) * 2.0 / 3.0;
    setFrameOrigin(Point(std::round(x), std::round(y)));
}

// Where the window manager put the window is taken as a placer's frame is: one path
// for every frame change.
void Window::nativeGeometryChanged(const Rect& frame) { setPlacedFrame(frame); }

Point Window::convertPointToScreen(Point point) const { return point + m_frame.origin; }
Point Window::convertPointFromScreen(Point point) const { return point - m_frame.origin; }
Rect Window::convertRectToScreen(const Rect& rect) const { return rect.offsetBy(m_frame.x(), m_frame.y()); }
Rect Window::convertRectFromScreen(const Rect& rect) const { return rect.offsetBy(-m_frame.x(), -m_frame.y()); }

// Ordering and key state --------------------------------------------------------------

int Window::effectiveLevel() const
{
    if (m_level >= WindowLevel::shielding && panelsAsWindows())
        return WindowLevel::normal;
    return m_level;
}

void Window::setPlacedBySystem(bool placed) { m_placedBySystem = placed; }

void Window::setPlacedFrame(const Rect& frame)
{
    // Takes a frame that already holds on the screen. Unlike setFrame() it tells the host nothing,
    // as that would send the window manager's own placement back to it.
    if (frame == m_frame)
        return;
    const Rect old = m_frame;
    m_frame = frame;
    frameDidChange(old);
}

void Window::applySizeLimits()
{
    // A titled window the user may not resize keeps its size: minimum = maximum.
    const bool fixed = (m_styleMask & WindowStyle::titled) && !(m_styleMask & WindowStyle::resizable);
    const QSize size = fixed ? QSize(int(std::lround(m_frame.width())), int(std::lround(m_frame.height()))) : QSize();
    // A fixed window that is still empty falls through to the other branch and gets no limits, as
    // a maximum of zero would keep it from being seen. That branch first looks whether limits are
    // set, so a free window is not touched for nothing.
    if (fixed && !size.isEmpty()) {
        m_host->setMinimumSize(size);
        m_host->setMaximumSize(size);
    } else if (m_host->minimumSize() != QSize(0, 0) || m_host->maximumSize() != QSize(kNoMaximumSize, kNoMaximumSize)) {
        m_host->setMinimumSize(QSize(0, 0));
        m_host->setMaximumSize(QSize(kNoMaximumSize, kNoMaximumSize));
    }
}

void Window::frameDidChange(const Rect& old)
{
    // A copy: the content or an observer may set another frame meanwhile, and the tests below must
    // compare `old` with the frame this call is about.
    const Rect frame = m_frame;
    if (old.size != frame.size && !m_placedBySystem)
        applySizeLimits();
    // A new size repaints everything: marked first, the content's own changes while it
    // follows the frame need not be worked out piece by piece.
    if (old.size != frame.size) {
        // Pieces gathered for the old size may not cover the new one, so the layer is told to
        // report again until setNeedsDisplayInRect() finds the new bounds covered.
        if (m_contentView)
            m_contentView->layer().setHandlerCoversAll(false);
        setNeedsDisplayInRect(Rect(0, 0, frame.width(), frame.height()));
    }
    if (m_contentView)
        m_contentView->setFrame(Rect(0, 0, frame.width(), frame.height()));
    // Posted last, when the content already has its new frame. One change can post both: a resize
    // from the left edge moves the origin too.
    auto& center = foundation::NotificationCenter::defaultCenter();
    if (old.origin != frame.origin)
        center.post(WindowNotification::didMove, this);
    if (old.size != frame.size)
        center.post(WindowNotification::didResize, this);
}

QWindow* Window::qtWindow() const { return m_host.get(); }

void Window::applyNativeFlags()
{
    // The placer decides how such a window is shown, so neither flags nor limits are worked out.
    if (m_placedBySystem)
        return;
    const bool debugWindow = m_level >= WindowLevel::shielding && panelsAsWindows();
    // The flags are built anew from the style, the level, whether the window can become key and
    // the mouse setting. A setter therefore stores its value and calls this, with no old bit to
    // clear.
    Qt::WindowFlags flags = Qt::Window;
    if (!(m_styleMask & WindowStyle::titled) && !debugWindow)
        flags |= Qt::FramelessWindowHint;
    if (m_styleMask & WindowStyle::titled) {
        // Only the frame's parts the style asks for.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (m_styleMask & WindowStyle::closable)
            flags |= Qt::WindowCloseButtonHint;
        if (m_styleMask & WindowStyle::miniaturizable)
            flags |= Qt::WindowMinimizeButtonHint;
        if (m_styleMask & WindowStyle::resizable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    const int level = effectiveLevel();
    if (level >= WindowLevel::floating)
        flags |= Qt::WindowStaysOnTopHint;
    // On X11 this takes the window out of the window manager's hands, so it gets no frame,
    // stacking or focus from there.
    if (level >= WindowLevel::shielding)
        flags |= Qt::X11BypassWindowManagerHint;
    if (!canBecomeKeyWindow())
        flags |= Qt::WindowDoesNotAcceptFocus;
    if (m_ignoresMouseEvents)
        flags |= Qt::WindowTransparentForInput;
    // Qt passes new flags on to the native window, so equal ones are not sent again.
    if (m_host->flags() != flags)
        m_host->setFlags(flags);
    applySizeLimits();
    // A surface format counts only if it is set before the native window exists. Afterwards
    // setOpaque() still records its value, but the alpha buffer stays as it was created.
    if (!m_host->handle()) {
        QSurfaceFormat format = m_host->requestedFormat();
        format.setAlphaBufferSize(m_opaque ? 0 : 8);
        m_host->setFormat(format);
    }
}

void Window::orderFront()
{
    if (m_placedBySystem) {
        // Mapped by the placer: only start showing the content.
        if (m_visible)
            return;
        m_visible = true;
        if (m_contentViewController)
            m_contentViewController->viewAppearing();
        if (m_contentView)
            m_contentView->layoutSubtreeIfNeeded();
        setNeedsDisplayInRect(Rect(0, 0, m_frame.width(), m_frame.height()));
        return;
    }
    // Applied before create(), so that the native window starts with the right flags and format.
    applyNativeFlags();
    if (m_visible) {
        m_host->raise();
        return;
    }
    // Creates the native window without mapping it, which gives windowWillShow() an id to work
    // with while nothing is on the screen yet.
    m_host->create();
    if (WindowSystemHooks* hooks = hooksRef())
        hooks->windowWillShow(*this, nativeWindowId());
    // Set before the controller's hooks, since displayIfNeeded() drops its pieces while this is
    // false. Layout follows the hooks, so what they change is in place for the first frame.
    m_visible = true;
    if (m_contentViewController)
        m_contentViewController->viewAppearing();
    if (m_contentView)
        m_contentView->layoutSubtreeIfNeeded();
    // While the window was placed by the system only m_frame followed it, so the host may hold an
    // older geometry.
    m_host->setGeometry(Screens::toQtGlobal(m_frame).toAlignedRect());
    m_host->show();
    m_host->raise();
    if (WindowSystemHooks* hooks = hooksRef())
        hooks->windowDidShow(*this, nativeWindowId());
    setNeedsDisplayInRect(Rect(0, 0, m_frame.width(), m_frame.height()));
}

void Window::makeKeyAndOrderFront()
{
    // Shown first, because becomeKey() asks for the keyboard only when the window is visible.
    orderFront();
    makeKeyWindow();
}

void Window::orderOut()
{
    if (!m_visible)
        return;
    // The application hears first, while the window is still visible and may still be key.
    // Resigning comes next, so tracking areas send their exits before the content disappears.
    Application::shared().windowOrderedOut(Application::WindowToken(), this);
    if (isKeyWindow()) {
        keyWindowRef().reset();
        resignKey();
    }
    if (m_contentViewController)
        m_contentViewController->viewDisappearing();
    m_visible = false;
    if (m_placedBySystem)
        return;
    m_host->hide();
    if (WindowSystemHooks* hooks = hooksRef())
        hooks->windowDidHide(*this, nativeWindowId());
    // What only drawing needs goes until the next show (a full-screen panel's store
    // alone is 8 MiB).
    m_host->releaseBackingStore();
    // Cached layer images can be drawn again from the layers, so they go along with the store;
    // holdsDrawingMemory() reports whether either is left.
    if (m_contentView)
        m_contentView->layer().releaseRasterizedImages();
    layers::Renderer::releaseScratchMemory();
    foundation::releaseFreeMemorySoon();
}

bool Window::holdsDrawingMemory() const
{
    // A lambda cannot name itself, so the recursion goes through std::function. The walk ends at
    // the first layer that holds an image.
    const std::function<bool(const layers::Layer&)> keeps = [&keeps](const layers::Layer& l) {
        return l.hasRasterizedImage()
               || std::any_of(l.sublayers().begin(), l.sublayers().end(), [&](const auto& s) { return keeps(*s); });
    };
    return m_host->hasBackingStore() || (m_contentView && keeps(m_contentView->layer()));
}

void Window::close()
{
    // An observer of willClose may destroy the window, and then no member may be touched.
    const foundation::WeakRef<Window> alive(this);
    foundation::NotificationCenter::defaultCenter().post(WindowNotification::willClose, this);
    if (alive)
        orderOut();
}

bool Window::isKeyWindow() const { return keyWindowRef().get() == this; }

bool Window::canBecomeKeyWindow() const
{
    // Either style is enough. A window with neither is also given Qt's flag for refusing focus in
    // applyNativeFlags().
    return (m_styleMask & (WindowStyle::titled | WindowStyle::resizable)) != 0;
}

void Window::makeKeyWindow()
{
    if (!canBecomeKeyWindow() || isKeyWindow())
        return;
    Window* previous = keyWindowRef().get();
    // Replaced before the old window resigns, so observers of its didResignKey already find the
    // new one through keyWindow(), and the old one's isKeyWindow() is false.
    keyWindowRef() = this;
    if (previous)
        previous->resignKey();
    becomeKey();
}

void Window::becomeKey()
{
    // A hidden window becomes key in name and asks for no keyboard. For a visible one the flag
    // goes up before the request, so focusMovedTo() knows that a spell without focus may be part
    // of the hand-over.
    if (m_visible) {
        // One that has the keyboard already gets no focus-in for the request.
        m_awaitingFocus = QGuiApplication::focusWindow() != m_host.get();
        m_host->requestActivate();
    }
    Application::shared().windowActivationChanged(Application::WindowToken(), this);
    foundation::NotificationCenter::defaultCenter().post(WindowNotification::didBecomeKey, this);
}

void Window::resignKey()
{
    // The wait belongs to key status: left running, it could end a later turn as key window.
    m_awaitingFocus = false;
    m_focusHandOver.cancel();
    // Areas active only in the key window go quiet.
    MouseEvent event = m_currentMouseEvent;
    // With the pointer given as outside and just the key-bound areas looked at, those that were
    // inside get their exit and the others keep their state.
    updateTrackingAreas(event, false, true);
    foundation::NotificationCenter::defaultCenter().post(WindowNotification::didResignKey, this);
}

void Window::nativeFocusChanged(bool active)
{
    // Only a window that takes key status follows the window manager's focus; losing
    // focus to another of our windows is settled by that window becoming key.
    if (active) {
        m_awaitingFocus = false;
        m_focusHandOver.cancel();
    }
    // Does nothing for a window that is key already, which ends the round that becomeKey() starts
    // with its request for the keyboard.
    if (active && m_visible)
        makeKeyWindow();
}

// Appearance and levels ---------------------------------------------------------------

void Window::setBackgroundColor(const graphics::Color& color)
{
    m_backgroundColor = color;
    setNeedsDisplayInRect(Rect(0, 0, m_frame.width(), m_frame.height()));
}

void Window::setBackdrop(const QImage& image)
{
    // Clearing an empty backdrop costs no repaint. Two images are not compared, so setting the
    // same one again does repaint.
    if (image.isNull() && m_backdrop.isNull())
        return;
    m_backdrop = image;
    setNeedsDisplayInRect(Rect(0, 0, m_frame.width(), m_frame.height()));
}

void Window::setOpaque(bool opaque)
{
    m_opaque = opaque;
    applyNativeFlags();
}

void Window::setLevel(int level)
{
    if (level == m_level)
        return;
    m_level = level;
    applyNativeFlags();
    if (m_visible) {
        m_host->raise();
        if (WindowSystemHooks* hooks = hooksRef())
            hooks->windowAttributesChanged(*this, nativeWindowId());
    }
}

void Window::setCollectionBehavior(std::uint32_t behavior)
{
    m_collectionBehavior = behavior;
    // Qt has no flag for this, so the host is left alone and the hooks alone are told. A hidden
    // window tells nobody; the hooks get the window itself when it is shown.
    if (m_visible) {
        if (WindowSystemHooks* hooks = hooksRef())
            hooks->windowAttributesChanged(*this, nativeWindowId());
    }
}

void Window::setIgnoresMouseEvents(bool ignores)
{
    if (ignores == m_ignoresMouseEvents)
        return;
    m_ignoresMouseEvents = ignores;
    applyNativeFlags();
    if (m_visible) {
        if (WindowSystemHooks* hooks = hooksRef())
            hooks->windowAttributesChanged(*this, nativeWindowId());
    }
}

void Panel::setFloatingPanel(bool floating)
{
    m_floating = floating;
    setLevel(floating ? WindowLevel::floating : WindowLevel::normal);
}

// Responders --------------------------------------------------------------------------

Responder* Window::firstResponder() const
{
    // Never null: with no responder set, or one that has died, the window itself stands in.
    // Callers can use the result unchecked and compare it with `this`.
    if (Responder* r = m_responders->firstResponder.get())
        return r;
    return const_cast<Window*>(this);
}

bool Window::makeFirstResponder(Responder* responder)
{
    // The window as first responder is stored as null, the form firstResponder() turns back into
    // the window.
    if (responder == this)
        responder = nullptr;
    Responder* current = m_responders->firstResponder.get();
    if (current == responder)
        return true;
    // A refusal leaves everything as it was, which is how a field can hold on to the keyboard.
    if (current && !current->resignFirstResponder())
        return false;
    // Emptied before the new responder is asked, so during becomeFirstResponder() the window is
    // first responder. If the new one declines, it stays so: the old one has resigned and is not
    // put back.
    m_responders->firstResponder.reset();
    if (responder && (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder())) {
        if (QGuiApplication::inputMethod())
            QGuiApplication::inputMethod()->update(Qt::ImEnabled);
        return false;
    }
    m_responders->firstResponder = responder;
    // Makes Qt query the host again, which then answers for the new responder.
    if (m_visible && QGuiApplication::inputMethod())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImCursorRectangle);
    return true;
}

// A view leaves the window (removed, hidden or destroyed): it can no longer be the
// first responder or receive the rest of a press.
void Window::viewWillGo(View& view)
{
    // A first responder need not be a view. The cast gives null for one that is not, and it keeps
    // its place.
    if (auto* v = dynamic_cast<View*>(m_responders->firstResponder.get()); v && v->isDescendantOf(view))
        m_responders->firstResponder.reset();
    if (View* v = m_responders->mouseDownView.get(); v && v->isDescendantOf(view))
        m_responders->mouseDownView.reset();
    if (View* v = m_responders->rightMouseDownView.get(); v && v->isDescendantOf(view))
        m_responders->rightMouseDownView.reset();
}

void Window::keyDown(const KeyEvent&)
{
    // The end of the chain: nobody wanted the key.
}

// The handling step -------------------------------------------------------------------

void Window::sendMouseEvent(const MouseEvent& incoming)
{
    MouseEvent event = incoming;
    event.window = this;
    // Zero stands for "not set", here and in the point below, so a caller that builds an event by
    // hand can give just the location in the window.
    if (event.timestamp == 0)
        event.timestamp = now();
    if (event.locationOnScreen == Point())
        event.locationOnScreen = convertPointToScreen(event.locationInWindow);

    const foundation::WeakRef<Window> alive(this);
    // A handler may send another event before this one is done. Each call keeps the event it found
    // and puts it back at the end, so the outer call's event is current again afterwards.
    const MouseEvent previous = m_currentMouseEvent;
    m_currentMouseEvent = event;
    Application::shared().setCurrentEvent(Application::WindowToken(), &m_currentMouseEvent);
    auto finish = [&] {
        if (!alive)
            return; // gone mid-event: the application forgot its event with it
        m_currentMouseEvent = previous;
        Application::shared().setCurrentEvent(Application::WindowToken(), nullptr);
    };

    // Laid out first: a hit test on frames that are out of date could pick the wrong view.
    if (m_contentView)
        m_contentView->layoutSubtreeIfNeeded();
    View* hit = m_contentView ? m_contentView->hitTest(event.locationInWindow) : nullptr;
    ResponderState& r = *m_responders;
    switch (event.type) {
    case MouseEvent::Type::LeftMouseDown:
        // Key status and first responder are settled before the view sees the press, so a handler
        // that asks for either gets the new state. The press is delivered even if the first
        // responder would not change.
        if (canBecomeKeyWindow() && !isKeyWindow())
            makeKeyWindow();
        if (hit && hit->acceptsFirstResponder())
            makeFirstResponder(hit);
        // Drags and the release go to this view, wherever the pointer is by then. It is stored
        // before mouseDown(), because the handler may remove the view, and viewWillGo() must then
        // be able to clear it.
        r.mouseDownView = hit;
        if (hit)
            hit->mouseDown(event);
        else
            mouseDown(event);
        break;
    case MouseEvent::Type::LeftMouseDragged:
        // A press that hit no view leaves this empty, so its drags and its release are dropped and
        // do not reach whatever lies under the pointer later.
        if (View* target = r.mouseDownView.get())
            target->mouseDragged(event);
        break;
    case MouseEvent::Type::LeftMouseUp:
        if (View* target = r.mouseDownView.get()) {
            // Cleared before the call: mouseUp() may start a new press, and clearing afterwards
            // would wipe that one out.
            r.mouseDownView.reset();
            target->mouseUp(event);
        }
        break;
    case MouseEvent::Type::RightMouseDown:
        r.rightMouseDownView = hit;
        if (hit)
            hit->rightMouseDown(event);
        else
            rightMouseDown(event);
        break;
    case MouseEvent::Type::RightMouseUp:
        if (View* target = r.rightMouseDownView.get()) {
            r.rightMouseDownView.reset();
            target->rightMouseUp(event);
        }
        break;
    case MouseEvent::Type::MouseMoved:
    case MouseEvent::Type::MouseEntered:
    case MouseEvent::Type::MouseExited:
    case MouseEvent::Type::None:
        break;
    }
    // Runs after the handler, which may have moved views or destroyed the window. Presses and
    // releases count too, since an area can change under a pointer at rest.
    if (alive && event.type != MouseEvent::Type::None)
        updateTrackingAreas(event, event.type != MouseEvent::Type::MouseExited, false);
    finish();
}

void Window::sendScrollWheelEvent(const ScrollWheelEvent& incoming)
{
    ScrollWheelEvent event = incoming;
    event.window = this;
    if (event.timestamp == 0)
        event.timestamp = now();
    // A scroll goes to the view under the pointer, whichever has the keyboard, and to the window
    // when there is none. It is not recorded as the current event.
    if (m_contentView)
        m_contentView->layoutSubtreeIfNeeded();
    if (View* hit = m_contentView ? m_contentView->hitTest(event.locationInWindow) : nullptr)
        hit->scrollWheel(event);
    else
        scrollWheel(event);
}

void Window::pointerLeft()
{
    // The event carries no location. None is needed: with the pointer given as outside, no area is
    // tested against it, and those that were inside get their exit.
    MouseEvent event;
    event.type = MouseEvent::Type::MouseExited;
    event.window = this;
    event.timestamp = now();
    updateTrackingAreas(event, false, false);
}

// Compares every tracking area with the pointer: exits first, then entries, then moves.
void Window::updateTrackingAreas(const MouseEvent& event, bool pointerInside, bool keyOnlyChanged)
{
    if (!m_contentView)
        return;
    // The areas are listed with their verdict before any owner is called, because owners may add
    // or remove views and areas while they handle an event.
    struct Item {
        foundation::WeakRef<View> view;
        TrackingArea* area;
        bool inside;
    };
    std::vector<Item> items;
    const bool key = isKeyWindow();
    std::vector<View*> stack{m_contentView};
    while (!stack.empty()) {
        View* v = stack.back();
        stack.pop_back();
        // A hidden view's own areas are still listed, as not inside, so one that held the pointer
        // gets its exit.
        const bool visible = !v->isHidden();
        for (const auto& area : v->trackingAreas()) {
            if (keyOnlyChanged && !area->has(TrackingArea::ActiveInKeyWindow))
                continue;
            // Key status matters only to an area that asks for ActiveInKeyWindow and not for
            // ActiveAlways.
            const bool active = area->has(TrackingArea::ActiveAlways) || !area->has(TrackingArea::ActiveInKeyWindow) || key;
            bool inside = false;
            if (!keyOnlyChanged && pointerInside && visible && active) {
                // The null view stands for the window, so the rectangle is in the same coordinates
                // as the event's location.
                const Rect rect = v->convertRectToView(area->effectiveRect(), nullptr);
                inside = rect.contains(event.locationInWindow);
            }
            items.push_back({v, area.get(), inside});
        }
        if (visible) {
            for (const auto& sub : v->subviews())
                stack.push_back(sub.get());
        }
    }
    // Looks the area up by address in its view's present list, so one that an earlier owner
    // removed is passed over without being read.
    auto stillThere = [](const Item& item) -> TrackingArea* {
        View* v = item.view.get();
        if (!v)
            return nullptr;
        for (const auto& a : v->trackingAreas()) {
            if (a.get() == item.area)
                return item.area;
        }
        return nullptr;
    };
    const foundation::WeakRef<Window> alive(this);
    auto send = [&](const Item& item, MouseEvent::Type type) {
        TrackingArea* area = stillThere(item);
        if (!area || !alive)
            return;
        // Updated before the owner is called, so that if the owner causes another round, the same
        // entry or exit is not sent twice. It is updated even when there is no owner.
        if (type != MouseEvent::Type::MouseMoved)
            area->m_inside = type == MouseEvent::Type::MouseEntered;
        TrackingAreaOwner* owner = area->owner();
        if (!owner)
            return;
        MouseEvent e = event;
        e.type = type;
        e.trackingArea = area;
        if (type == MouseEvent::Type::MouseEntered)
            owner->mouseEntered(e);
        else if (type == MouseEvent::Type::MouseExited)
            owner->mouseExited(e);
        else
            owner->mouseMoved(e);
    };
    for (const Item& item : items) {
        if (item.area->isInside() && !item.inside) {
            if (item.area->has(TrackingArea::MouseEnteredAndExited))
                send(item, MouseEvent::Type::MouseExited);
            else if (TrackingArea* a = stillThere(item))
                a->m_inside = false;
        }
    }
    // An area that wants no enter and exit events still has its state kept, so isInside() is right
    // for it too.
    for (const Item& item : items) {
        TrackingArea* a = stillThere(item);
        if (a && !a->isInside() && item.inside) {
            if (a->has(TrackingArea::MouseEnteredAndExited))
                send(item, MouseEvent::Type::MouseEntered);
            else
                a->m_inside = true;
        }
    }
    // An area entered by this very event gets its move as well. When the pointer crosses from one
    // area to its neighbour, the first gets an exit, the second an entry and then, if it asks for
    // moves, a move.
    const bool moving = event.type == MouseEvent::Type::MouseMoved || event.type == MouseEvent::Type::LeftMouseDragged;
    if (moving) {
        for (const Item& item : items) {
            TrackingArea* a = stillThere(item);
            if (a && item.inside && a->has(TrackingArea::MouseMoved))
                send(item, MouseEvent::Type::MouseMoved);
        }
    }
}

void Window::sendKeyEvent(const KeyEvent& incoming)
{
    KeyEvent event = incoming;
    event.window = this;
    if (event.timestamp == 0)
        event.timestamp = now();
    Responder* target = firstResponder();
    // The window as target means that no view has the keyboard, so a controller gets the first
    // chance at the key. Without one the event ends in the window's own handlers.
    if (target == this) {
        if (ViewController* controller = keyViewController())
            target = controller;
    }
    switch (event.type) {
    case KeyEvent::Type::KeyDown: target->keyDown(event); break;
    case KeyEvent::Type::KeyUp: target->keyUp(event); break;
    case KeyEvent::Type::FlagsChanged: target->flagsChanged(event); break;
    case KeyEvent::Type::None: break;
    }
}

void Window::inputMethodCursorChanged()
{
    // Only the focused window's input method hears it; Qt asks the host for the rectangle.
    if (m_visible && QGuiApplication::focusWindow() == m_host.get() && QGuiApplication::inputMethod())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void Window::sendInputMethodEvent(const InputMethodEvent& event)
{
    Responder* target = firstResponder();
    // Dropped only when the window itself is the target and takes no input method. Any other
    // responder gets the event without its acceptsInputMethod() deciding.
    if (target->acceptsInputMethod() || target != this)
        target->inputMethodEvent(event);
}

// Display -----------------------------------------------------------------------------

void Window::setNeedsDisplayInRect(const Rect& rect)
{
    const Rect bounds(0, 0, m_frame.width(), m_frame.height());
    // What lies outside the window is cut away, and a piece wholly outside schedules nothing.
    const Rect clipped = rect.intersected(bounds);
    if (clipped.isEmpty())
        return;
    // The pieces stay few: past kMaxDirtyRects they are joined, which may repaint somewhat more
    // but keeps the list short.
    layers::addDirtyPiece(m_dirty, clipped, kMaxDirtyRects);
    // Until the next display the content's changes add nothing to a whole-window repaint.
    if (m_contentView && m_dirty.size() == 1 && m_dirty.front().intersected(bounds) == bounds)
        m_contentView->layer().setHandlerCoversAll(true);
    scheduleDisplay();
}

void Window::setNeedsLayout()
{
    m_needsLayout = true;
    scheduleDisplay();
}

void Window::scheduleDisplay()
{
    // However many changes come in one turn, one call is posted. displayIfNeeded() lowers the flag
    // as its first step, so a change made while it runs schedules the next one.
    if (m_displayScheduled)
        return;
    m_displayScheduled = true;
    foundation::Clock::current().post(foundation::guarded(this, [this] { displayIfNeeded(); }));
}

void Window::displayIfNeeded()
{
    m_displayScheduled = false;
    // Layout comes before the pieces are looked at, because views that move add pieces of their
    // own, and those belong in this repaint.
    if (m_needsLayout) {
        m_needsLayout = false;
        if (m_contentView)
            m_contentView->layoutSubtreeIfNeeded();
    }
    if (m_dirty.empty())
        return;
    // Moved out before painting, so pieces marked meanwhile wait for the next round. The clear()
    // gives the moved-from list a definite empty state.
    const std::vector<Rect> dirty = std::move(m_dirty);
    m_dirty.clear();
    if (m_contentView)
        m_contentView->layer().setHandlerCoversAll(false);
    // The pieces of a hidden window are dropped: orderFront() marks the whole window when it is
    // shown.
    if (!m_visible)
        return;
    m_lastRepainted = dirty;
    m_host->paint(dirty);
}

Rect Window::lastRepaintedRect() const { return boundingRect(m_lastRepainted); }

QImage Window::renderToImage(double scale)
{
    // Works from the layers and not from the backing store, so a hidden window can be rendered
    // too, once its layout is current.
    if (m_contentView)
        m_contentView->layoutSubtreeIfNeeded();
    const Rect area(0, 0, m_frame.width(), m_frame.height());
    if (!m_contentView) {
        // Rounded up, so the last partial pixel is kept: 101 wide at scale 1.5 is 151.5 and gives
        // 152 pixels. The device pixel ratio lets the image still be drawn at its size in window
        // units.
        QImage image(QSize(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale))), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(m_backgroundColor.toQColor());
        return image;
    }
    return layers::Renderer::renderToImage(m_contentView->layer(), scale, area, m_backgroundColor.toQColor());
}

} // namespace platform::ui
