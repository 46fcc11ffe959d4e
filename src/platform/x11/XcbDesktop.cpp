// The xcb side of the small desktop pieces: compositor, shapes, stacking, keyboard
// and cursor. Each falls back to doing nothing when Qt does not run on X11.
#include "platform/x11/Compositor.h"
#include "platform/x11/CursorVisibility.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/WindowShaper.h"
#include "platform/x11/WindowStacking.h"
#include "platform/x11/XcbSupport.h"

#include "platform/foundation/SystemLog.h"

#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace platform::x11 {

using namespace detail;

// --- Compositor ---

namespace {

// Nobody has to be told when a compositor starts or quits, because each call asks the server who
// owns the selection. The price is a round trip per call.
class XcbCompositor final : public Compositor {
public:
    bool isActive() const override
    {
        xcb_connection_t* c = connection();
        if (!c)
            return false;
        const xcb_atom_t selection = atom("_NET_WM_CM_S" + QByteArray::number(screenNumber()));
        auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
        // A null reply, as after a lost connection, counts as no compositor.
        const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
        std::free(reply);
        return owned;
    }
};

} // namespace

// Usable off X11 as well: the object looks for the connection on each call and reports inactive
// without one.
std::unique_ptr<Compositor> makeCompositor()
{
    return std::make_unique<XcbCompositor>();
}

// --- Shapes ---

namespace {

bool hasShapeExtension(xcb_connection_t* c)
{
    // xcb caches this answer and owns it, so it must not be freed. Only the first query for the
    // extension waits for the server.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shape_id);
    return ext && ext->present;
}

// Two operations carry the whole class: setRects replaces a shape by a list of rectangles, and
// clear removes the shape so that the window's default one applies again. The input shape steers
// pointer events, the bounding shape what shows, and changing one leaves the other's setting
// alone.
class XcbWindowShaper final : public WindowShaper {
public:
    // An empty list is not the same as no shape: it leaves no pixel that takes input. For the
    // bounding shape it would likewise hide the whole window.
    void makeClickThrough(WindowId window) override { setRects(window, XCB_SHAPE_SK_INPUT, {}); }

    void restoreInput(WindowId window) override { clear(window, XCB_SHAPE_SK_INPUT); }

    void setVisibleRects(WindowId window, const PixelRects& rects) override
    {
        setRects(window, XCB_SHAPE_SK_BOUNDING, rects);
    }

    void clearVisibleRects(WindowId window) override { clear(window, XCB_SHAPE_SK_BOUNDING); }

private:
    static void setRects(WindowId window, xcb_shape_kind_t kind, const PixelRects& rects)
    {
        xcb_connection_t* c = connection();
        if (!c || !window || !hasShapeExtension(c))
            return;
        std::vector<xcb_rectangle_t> list;
        list.reserve(rects.size());
        for (const PixelRect& r : rects) {
            // Empty rectangles must go before the casts: a width of -1 would become 65535. The
            // request carries 16-bit fields, so positions have to fit -32768 to 32767 and sizes
            // 65535.
            if (!r.isEmpty())
                list.push_back({int16_t(r.x), int16_t(r.y), uint16_t(r.width), uint16_t(r.height)});
        }
        // Unsorted promises the server nothing about the order, so callers may pass rectangles as
        // they come.
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                             uint32_t(list.size()), list.data());
        // xcb buffers requests on the client side; without a flush the new shape could wait until
        // something else sends the buffer.
        xcb_flush(c);
    }

    static void clear(WindowId window, xcb_shape_kind_t kind)
    {
        xcb_connection_t* c = connection();
        if (!c || !window || !hasShapeExtension(c))
            return;
        // A mask of None drops the client's shape and brings back the default, the full window
        // rectangle.
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, kind, window, 0, 0, XCB_PIXMAP_NONE);
        xcb_flush(c);
    }
};

} // namespace

std::unique_ptr<WindowShaper> makeWindowShaper()
{
    return std::make_unique<XcbWindowShaper>();
}

// --- Stacking ---

namespace {

class XcbWindowStacking final : public WindowStacking {
public:
    void raiseAboveAll(WindowId window) override
    {
        xcb_connection_t* c = connection();
        if (!c || !window)
            return;
        const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        // With no sibling named, the window goes above all its siblings. This is a single
        // restacking, so a window raised later can cover it again.
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, above);
        xcb_flush(c);
    }

    void setFloatingOnAllDesktops(WindowId window) override
    {
        xcb_connection_t* c = connection();
        if (!c || !window)
            return;
        const xcb_atom_t states[] = {atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STICKY"),
                                     atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
        // Replaces the whole list of states, so a state set on the window earlier is lost. Window
        // managers read this property when the window is mapped; afterwards they expect a client
        // message instead.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 4, states);
        // The value that the window manager hints define as "on all desktops".
        const uint32_t allDesktops = 0xFFFFFFFFu;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                            &allDesktops);
        xcb_flush(c);
    }

    WindowId addInputBlockerBelow(WindowId window, const PixelRect& area) override
    {
        xcb_connection_t* c = connection();
        if (!c || !window || area.isEmpty())
            return 0;
        const xcb_window_t blocker = xcb_generate_id(c);
        // Override-redirect: the window manager neither frames nor restacks it. The
        // presses it selects go to it and to nobody else.
        const uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE};
        // An input-only window must have depth 0 and border 0. The entries of `values` have to
        // follow the order of the mask bits, override-redirect before event mask. The checked call
        // lets the error be fetched here instead of turning up in the event queue.
        const xcb_void_cookie_t made = xcb_create_window_checked(
            c, 0, blocker, rootWindow(), int16_t(area.x), int16_t(area.y), uint16_t(area.width),
            uint16_t(area.height), 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
            XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        if (xcb_generic_error_t* error = xcb_request_check(c, made)) {
            std::free(error);
            foundation::SystemLog::write(QStringLiteral("window: no input-only window could be made"));
            return 0;
        }
        // Stacked before it is mapped, so the blocker never lies above `window`, even briefly. The
        // server accepts only a true sibling here, so `window` must itself be a child of the root,
        // not reparented into a frame.
        const uint32_t below[] = {window, XCB_STACK_MODE_BELOW};
        xcb_configure_window(c, blocker, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, below);
        xcb_map_window(c, blocker);
        xcb_flush(c);
        return blocker;
    }

    void removeInputBlocker(WindowId blocker) override
    {
        xcb_connection_t* c = connection();
        // Zero is ignored, so the result of a failed addInputBlockerBelow can be passed straight
        // in.
        if (!c || !blocker)
            return;
        xcb_destroy_window(c, blocker);
        xcb_flush(c);
    }

    void setFrameFunctions(WindowId window, FrameFunctions functions) override
    {
        xcb_connection_t* c = connection();
        if (!c || !window)
            return;
        // flags, functions, decorations, input mode, status
        enum : uint32_t { hintFunctions = 1, hintDecorations = 2 };
        enum : uint32_t { funcResize = 2, funcMove = 4, funcMinimize = 8, funcMaximize = 16, funcClose = 32 };
        enum : uint32_t { decorBorder = 2, decorResize = 4, decorTitle = 8, decorMenu = 16, decorMinimize = 32, decorMaximize = 64 };
        // Moving, the border, the title and the menu are always offered. Bit 1 of the functions
        // and decorations, which Motif reads as "all except those listed", stays clear. The
        // default arguments give functions 4 + 32 = 36 and decorations 2 + 8 + 16 = 26.
        uint32_t hints[5] = {hintFunctions | hintDecorations, funcMove, decorBorder | decorTitle | decorMenu, 0, 0};
        if (functions.close)
            hints[1] |= funcClose;
        if (functions.resize) {
            // Maximising changes the size too, so it comes and goes with resizing.
            hints[1] |= funcResize | funcMaximize;
            hints[2] |= decorResize | decorMaximize;
        }
        if (functions.minimize) {
            hints[1] |= funcMinimize;
            hints[2] |= decorMinimize;
        }
        const xcb_atom_t property = atom("_MOTIF_WM_HINTS");
        // The property's type is the same atom as its name, and its value is five 32-bit items.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, property, 32, 5, hints);
        xcb_flush(c);
    }
};

} // namespace

std::unique_ptr<WindowStacking> makeWindowStacking()
{
    return std::make_unique<XcbWindowStacking>();
}

// --- Keyboard ---

KeyboardGrab::KeyboardGrab(Releaser releaser, double watchdogSeconds)
    : m_releaser(std::move(releaser))
{
    // Zero or a negative time means no watchdog. The callback captures `this`, which holds because
    // a grab can be neither copied nor moved.
    if (watchdogSeconds > 0) {
        m_watchdog = foundation::Timer::singleShot(watchdogSeconds, [this](foundation::Timer&) {
            foundation::SystemLog::write(QStringLiteral("keyboard: grab released by its watchdog"));
            // Released before the callback runs, so onWatchdogRelease already sees isHeld() as
            // false.
            release();
            if (onWatchdogRelease)
                onWatchdogRelease();
        });
    }
}

KeyboardGrab::~KeyboardGrab()
{
    release();
}

// May be called repeatedly, and the destructor calls it again after an explicit or watchdog
// release; the releaser still runs once.
void KeyboardGrab::release()
{
    if (m_watchdog)
        m_watchdog->invalidate();
    if (auto releaser = std::move(m_releaser)) {
        // A moved-from std::function has no specified content, so it is cleared explicitly. Doing
        // so before the call makes isHeld() false and a nested release() harmless while the
        // releaser runs.
        m_releaser = nullptr;
        releaser();
    }
}

namespace {

class XcbKeyboard final : public Keyboard {
public:
    ModifierState modifiers() const override
    {
        ModifierState state;
        xcb_connection_t* c = connection();
        if (!c)
            return state;
        // The pointer query is used for its mask, which holds modifiers and mouse buttons as they
        // are at this moment. Off X11 or without a reply, all modifiers read as up.
        auto* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, rootWindow()), nullptr);
        if (!reply)
            return state;
        const uint16_t mask = reply->mask;
        std::free(reply);
        // Each test picks one bit: Shift is 1 and Control 4, so a mask of 5 sets both. Alt and
        // Super are taken from Mod1 and Mod4, their customary places in the modifier map.
        state.shift = mask & XCB_MOD_MASK_SHIFT;
        state.capsLock = mask & XCB_MOD_MASK_LOCK;
        state.control = mask & XCB_MOD_MASK_CONTROL;
        state.alt = mask & XCB_MOD_MASK_1;
        state.super = mask & XCB_MOD_MASK_4;
        return state;
    }

    std::unique_ptr<KeyboardGrab> grab(WindowId window, double watchdogSeconds) override
    {
        xcb_connection_t* c = connection();
        if (!c || !window)
            return nullptr;
        // The 1 is owner_events: keys that would reach one of this client's windows anyway still
        // go there, and the others go to `window`. Asynchronous modes keep pointer and keyboard
        // events flowing. The server refuses a window that is not viewable, so map it first.
        auto* reply = xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        const bool granted = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        // Copied before the reply is freed; -1 in the log means that no reply came at all.
        const int status = reply ? reply->status : -1;
        std::free(reply);
        if (!granted) {
            foundation::SystemLog::write(QStringLiteral("keyboard: grab refused (status %1)").arg(status));
            return nullptr;
        }
        return std::make_unique<KeyboardGrab>(
            [] {
                // Looks the connection up again and captures nothing, so the grab may outlive the
                // XcbKeyboard that made it.
                if (xcb_connection_t* conn = connection()) {
                    xcb_ungrab_keyboard(conn, XCB_CURRENT_TIME);
                    xcb_flush(conn);
                }
            },
            watchdogSeconds);
    }
};

} // namespace

std::unique_ptr<Keyboard> makeKeyboard()
{
    return std::make_unique<XcbKeyboard>();
}

// Allows one grab at a time, like the server does between clients. The releaser writes to this
// object, so the fake must outlive the grabs it hands out.
std::unique_ptr<KeyboardGrab> FakeKeyboard::grab(WindowId window, double watchdogSeconds)
{
    if (refuseGrabs || grabbedWindow != 0)
        return nullptr;
    grabbedWindow = window;
    ++grabsTaken;
    return std::make_unique<KeyboardGrab>(
        [this] {
            grabbedWindow = 0;
            ++grabsReleased;
        },
        watchdogSeconds);
}

// --- Cursor ---

void CursorVisibility::hide()
{
    // Only the step from 0 to 1 reaches the server: hide, hide, show, show calls hideNow once and
    // showNow once, at the last show.
    if (m_hides++ == 0)
        hideNow();
}

void CursorVisibility::show()
{
    // Keeps the count from going negative, after which a later hide would not start from 0. XFixes
    // also answers a show without a matching hide with an error.
    if (m_hides == 0)
        return;
    if (--m_hides == 0)
        showNow();
}

namespace {

class XcbCursorVisibility final : public CursorVisibility {
protected:
    void hideNow() override
    {
        if (xcb_connection_t* c = ready()) {
            xcb_xfixes_hide_cursor(c, rootWindow());
            xcb_flush(c);
        }
    }

    void showNow() override
    {
        if (xcb_connection_t* c = ready()) {
            xcb_xfixes_show_cursor(c, rootWindow());
            xcb_flush(c);
        }
    }

private:
    // Gives the connection once XFixes can be used on it, else nullptr, which turns hiding and
    // showing into no-ops.
    xcb_connection_t* ready()
    {
        xcb_connection_t* c = connection();
        if (!c)
            return nullptr;
        if (!m_versionAsked) {
            // XFixes answers cursor requests only after the client said which version it speaks.
            const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
            if (!ext || !ext->present)
                return nullptr;
            // The version reply itself is not needed, only the exchange, hence the immediate free.
            // Hiding the cursor came with version 4 of the extension.
            std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
            // Set only after the exchange, so it happens once per object; while the extension is
            // absent, each call looks again.
            m_versionAsked = true;
        }
        return c;
    }

    bool m_versionAsked = false;
};

} // namespace

std::unique_ptr<CursorVisibility> makeCursorVisibility()
{
    return std::make_unique<XcbCursorVisibility>();
}

} // namespace platform::x11
