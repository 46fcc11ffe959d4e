#pragma once

#include "platform/foundation/Clock.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Events.h"
#include "platform/ui/Responder.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QWindow;

namespace platform::ui {

class View;
class ViewController;
class Window;

namespace WindowStyle {
constexpr std::uint32_t borderless = 0;
constexpr std::uint32_t titled = 1u << 0;
constexpr std::uint32_t closable = 1u << 1;
constexpr std::uint32_t miniaturizable = 1u << 2;
constexpr std::uint32_t resizable = 1u << 3;
constexpr std::uint32_t fullSizeContentView = 1u << 4;
// Panels only: showing it does not activate the application.
constexpr std::uint32_t nonactivatingPanel = 1u << 5;
} // namespace WindowStyle

namespace WindowLevel {
constexpr int normal = 0;
constexpr int floating = 3;
// Over normal and floating windows, under the top bar: kept above.
constexpr int keepAbove = 20;
// Over every window, dock, panel and full-screen window.
constexpr int shielding = 2147483630;
} // namespace WindowLevel

namespace WindowCollectionBehavior {
constexpr std::uint32_t none = 0;
constexpr std::uint32_t canJoinAllSpaces = 1u << 0; // every desktop (sticky)
constexpr std::uint32_t transient = 1u << 3;        // no taskbar entry
} // namespace WindowCollectionBehavior

// Notifications posted on NotificationCenter::defaultCenter() with the window as object.
namespace WindowNotification {
inline const QString didBecomeKey = QStringLiteral("WindowDidBecomeKeyNotification");
inline const QString didResignKey = QStringLiteral("WindowDidResignKeyNotification");
inline const QString didMove = QStringLiteral("WindowDidMoveNotification");
inline const QString didResize = QStringLiteral("WindowDidResizeNotification");
inline const QString willClose = QStringLiteral("WindowWillCloseNotification");
} // namespace WindowNotification

// What only the X11 layer can do for a window (sticky, override-redirect raise, input
// shapes, compositor checks). The x11 module installs one; without it the window uses
// what Qt offers. Every call gets the native window id.
class WindowSystemHooks {
public:
    virtual ~WindowSystemHooks() = default;
    // After the native window exists and before it is mapped.
    virtual void windowWillShow(Window& window, quintptr nativeId) { (void)window, (void)nativeId; }
    // After it was mapped (shielding windows are raised here).
    virtual void windowDidShow(Window& window, quintptr nativeId) { (void)window, (void)nativeId; }
    virtual void windowDidHide(Window& window, quintptr nativeId) { (void)window, (void)nativeId; }
    // Level, collection behaviour or "ignores mouse events" changed on a live window.
    virtual void windowAttributesChanged(Window& window, quintptr nativeId) { (void)window, (void)nativeId; }
    // After a repaint: the window's pixels (y-down, device pixels) and the part redrawn.
    virtual void windowDidPaint(Window& window, quintptr nativeId, const QImage& pixels, const QRect& repainted)
    {
        (void)window, (void)nativeId, (void)pixels, (void)repainted;
    }
    // Whether translucent pixels are blended with what lies below (a compositor runs
    // now); without, a translucent window shows only what it paints at half cover or more.
    virtual bool isCompositing() const { return true; }
};

// One top-level Qt window (a QWindow with a backing store) that shows a tree of our
// views. It paints the content view's layer tree through the layers renderer,
// repainting only what changed, and hands mouse, key and input-method events to the
// views: the pressed view gets the drags and the release; keys go to the first
// responder. Frames are in y-up screen coordinates (origin at the first screen's lower
// left); for a borderless window the frame is the content.
//
// Setting QUILLORY_PANELS_AS_WINDOWS=1 in the environment shows windows at the
// shielding level (the full-screen drag panel) as plain titled windows of normal level,
// so a debugger stopped in a drag cannot leave a window over the whole desktop.
class Window : public Responder {
public:
    Window(const graphics::Rect& contentRect, std::uint32_t styleMask);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    std::uint32_t styleMask() const { return m_styleMask; }
    void setStyleMask(std::uint32_t styleMask);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier);

    // Content. The window owns a view set directly; a controller owns its own view and
    // the window owns the controller.
    View* contentView() const { return m_contentView; }
    void setContentView(std::unique_ptr<View> view);
    ViewController* contentViewController() const { return m_contentViewController.get(); }
    void setContentViewController(std::unique_ptr<ViewController> controller);
    // Gives the content back (nullptr when the content came with a controller).
    std::unique_ptr<View> takeContentView();

    // Geometry, y-up screen coordinates.
    graphics::Rect frame() const { return m_frame; }
    // Unchanged frames are a no-op; did-move and did-resize are posted for changes.
    void setFrame(const graphics::Rect& frame);
    void setFrameOrigin(graphics::Point origin);
    void setFrameTopLeftPoint(graphics::Point topLeft);
    void setContentSize(graphics::Size size);
    // Centres the window on the main screen's work area, a little above the middle.
    void center();

    // Ordering and key state.
    void makeKeyAndOrderFront();
    void orderFront();
    void orderFrontRegardless() { orderFront(); }
    void orderOut();
    // Posts will-close, then orders out.
    void close();
    bool isVisible() const { return m_visible; }
    // How long a window just made key waits for the keyboard it asked the window manager
    // for, through a moment when none of ours has it.
    static constexpr double focusHandOverSeconds = 2.0;
    bool isKeyWindow() const;
    void makeKeyWindow();
    virtual bool canBecomeKeyWindow() const;

    // Appearance.
    graphics::Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const graphics::Color& color);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque);
    // Pixels painted over the background colour and under the content, stretched to the
    // window (what lies behind a docked icon without an alpha channel); null for none.
    const QImage& backdrop() const { return m_backdrop; }
    void setBackdrop(const QImage& image);
    bool hasShadow() const { return m_hasShadow; }
    void setHasShadow(bool hasShadow) { m_hasShadow = hasShadow; }

    int level() const { return m_level; }
    void setLevel(int level);
    std::uint32_t collectionBehavior() const { return m_collectionBehavior; }
    void setCollectionBehavior(std::uint32_t behavior);
    bool ignoresMouseEvents() const { return m_ignoresMouseEvents; }
    void setIgnoresMouseEvents(bool ignores);
    // The level the window really uses (QUILLORY_PANELS_AS_WINDOWS lowers shielding).
    int effectiveLevel() const;

    // Responders.
    Responder* firstResponder() const;
    // Where keys go while nothing is first responder: the content view controller (a
    // popover's window names the controller it shows), whose chain ends at the window.
    virtual ViewController* keyViewController() const { return m_contentViewController.get(); }
    // nullptr makes the window itself first responder. False when refused.
    bool makeFirstResponder(Responder* responder);

    // Conversions between the window's y-up content coordinates and the screen.
    graphics::Point convertPointToScreen(graphics::Point point) const;
    graphics::Point convertPointFromScreen(graphics::Point point) const;
    graphics::Rect convertRectToScreen(const graphics::Rect& rect) const;
    graphics::Rect convertRectFromScreen(const graphics::Rect& rect) const;

    // Events: the one handling step. Qt's events arrive here; tests and the status item
    // may send synthesized ones. Mouse locations are the window's y-up coordinates.
    void sendMouseEvent(const MouseEvent& event);
    void sendKeyEvent(const KeyEvent& event);
    // To the view under the pointer, which passes it up its responder chain.
    void sendScrollWheelEvent(const ScrollWheelEvent& event);
    void sendInputMethodEvent(const InputMethodEvent& event);
    // The first responder's caret moved: the input method's candidate window follows it.
    void inputMethodCursorChanged();
    // The pointer left the window: every tracking area it was in hears an exit.
    void pointerLeft();
    // The event being handled, or a blank one.
    const MouseEvent& currentMouseEvent() const { return m_currentMouseEvent; }

    // Display: lays out and repaints what changed, at once. Normally a posted pass does it.
    void displayIfNeeded();
    void setNeedsDisplayInRect(const graphics::Rect& rect);
    void setNeedsLayout();
    // The window's content as the screen would show it, at `scale` pixels per point.
    QImage renderToImage(double scale = 1.0);
    // Whether it holds a backing store or kept layer images (none while ordered out).
    bool holdsDrawingMemory() const;
    // What the last display repainted, in window coordinates (tests, benchmarks): the
    // separate pieces, and the box around them.
    const std::vector<graphics::Rect>& lastRepaintedRects() const { return m_lastRepainted; }
    graphics::Rect lastRepaintedRect() const;

    // For the x11 module and the status item: the native id (0 until shown).
    quintptr nativeWindowId() const;
    // The Qt window underneath, for the status item that docks it.
    QWindow* qtWindow() const;
    // The window system (the tray) maps and places this window: ordering in and out
    // then only starts and stops showing the content, flags stay as the placer set
    // them, and the frame is what the placer reports through setPlacedFrame().
    bool isPlacedBySystem() const { return m_placedBySystem; }
    void setPlacedBySystem(bool placed);
    // The frame the placer found, taken without moving the native window; a change
    // posts did-move and did-resize like any other.
    void setPlacedFrame(const graphics::Rect& frame);
    static void setSystemHooks(WindowSystemHooks* hooks);
    static WindowSystemHooks* systemHooks();
    // Asked afresh on each call: compositors come and go. True without hooks.
    static bool isCompositing();

    // Every live window, in creation order.
    static std::vector<Window*> allWindows();
    static Window* keyWindow();

    // Keys nobody handled end here.
    void keyDown(const KeyEvent& event) override;

private:
    // Lays out the content and tells observers after m_frame changed from old.
    void frameDidChange(const graphics::Rect& old);
    class Host;
    friend class Host;
    friend class View;
    void attachContent(View* view);
    void detachContent();
    void scheduleDisplay();
    void applyNativeFlags();
    void applySizeLimits();
    void nativeGeometryChanged(const graphics::Rect& frame);
    // The application's focus watch: the keyboard went to `focus` (maybe none of ours).
    friend class Application;
    static void focusMovedTo(QWindow* focus);
    static void keyboardLeft();
    void nativeFocusChanged(bool active);
    void updateTrackingAreas(const MouseEvent& event, bool pointerInside, bool keyOnlyChanged);
    void becomeKey();
    void resignKey();
    void viewWillGo(View& view);

    std::unique_ptr<Host> m_host;
    std::unique_ptr<View> m_ownedContent;
    std::unique_ptr<ViewController> m_contentViewController;
    View* m_contentView = nullptr;
    graphics::Rect m_frame;
    std::vector<graphics::Rect> m_dirty;
    std::vector<graphics::Rect> m_lastRepainted;
    graphics::Color m_backgroundColor = graphics::Color::white();
    QImage m_backdrop;
    MouseEvent m_currentMouseEvent;
    QString m_title;
    QString m_identifier;
    std::uint32_t m_styleMask;
    std::uint32_t m_collectionBehavior = 0;
    int m_level = WindowLevel::normal;
    bool m_opaque = true;
    bool m_hasShadow = true;
    bool m_ignoresMouseEvents = false;
    bool m_visible = false;
    bool m_displayScheduled = false;
    bool m_needsLayout = false;
    bool m_placedBySystem = false;
    // Made key and visible, it asked the window manager for the keyboard; no focus-in yet.
    bool m_awaitingFocus = false;
    foundation::ScheduledTask m_focusHandOver;
    struct ResponderState;
    std::unique_ptr<ResponderState> m_responders;
};

// A panel: a window for auxiliary content. Like a window, a panel without a title or
// resize bar cannot become key; subclasses that must take typing say so.
class Panel : public Window {
public:
    using Window::Window;
    bool isFloatingPanel() const { return m_floating; }
    // A floating panel sits at the floating level.
    void setFloatingPanel(bool floating);
    bool becomesKeyOnlyIfNeeded() const { return m_becomesKeyOnlyIfNeeded; }
    void setBecomesKeyOnlyIfNeeded(bool flag) { m_becomesKeyOnlyIfNeeded = flag; }

private:
    bool m_floating = false;
    bool m_becomesKeyOnlyIfNeeded = false;
};

} // namespace platform::ui
