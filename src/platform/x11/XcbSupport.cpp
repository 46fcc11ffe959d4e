/*
 * Gives the X11 code its shared access to Qt's own xcb connection: the root window, atoms, event
 * masks and a feed of raw events. The helpers that talk to the server start from connection() and
 * return a none value or do nothing when it yields null. listen() puts callbacks into one
 * process-wide hub, which Qt calls as a native event filter; the hub holds them weakly, so a
 * listener lives as long as its handle.
 */
#include "platform/x11/XcbSupport.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>

#include <cstdlib>
#include <cstring>
#include <list>

namespace platform::x11::detail {

namespace {

bool isXcbPlatform()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

class EventHub final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !message)
            return false;
        const auto& event = *static_cast<const xcb_generic_event_t*>(message);
        // Copy: a listener may remove itself or others while we iterate.
        const auto snapshot = listeners;
        for (const auto& weak : snapshot) {
            // The lock keeps the function alive through its own call, even if that call drops the
            // handle; a listener dropped earlier in this round is skipped.
            if (auto entry = weak.lock())
                (*entry)(event);
        }
        return false;
    }

    std::list<std::weak_ptr<EventListener>> listeners;
    bool installed = false;
};

EventHub& hub()
{
    static EventHub instance;
    return instance;
}

} // namespace

xcb_connection_t* connection()
{
    if (!qGuiApp || !isXcbPlatform())
        return nullptr;
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->connection() : nullptr;
}

int screenNumber()
{
    // Qt opens the display named by DISPLAY; its screen part picks the default screen.
    const char* display = std::getenv("DISPLAY");
    if (!display)
        return 0;
    const char* dot = std::strrchr(display, '.');
    const char* colon = std::strrchr(display, ':');
    // ":0.1" gives 1; in "my.host:0" the dot belongs to the host name, so the result is 0.
    if (dot && colon && dot > colon)
        return std::atoi(dot + 1);
    return 0;
}

xcb_window_t rootWindow()
{
    xcb_connection_t* c = connection();
    if (!c)
        return XCB_WINDOW_NONE;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screenNumber(); ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t atom(const QByteArray& name)
{
    static QHash<QByteArray, xcb_atom_t> cache;
    if (auto found = cache.constFind(name); found != cache.constEnd())
        return *found;
    xcb_connection_t* c = connection();
    if (!c)
        return XCB_ATOM_NONE;
    auto cookie = xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    // A failed lookup is not cached, so a later call asks the server again.
    if (result != XCB_ATOM_NONE)
        cache.insert(name, result);
    return result;
}

void addEventMask(xcb_window_t window, uint32_t mask)
{
    xcb_connection_t* c = connection();
    if (!c || window == XCB_WINDOW_NONE)
        return;
    // The server replaces the whole mask, so the bits this client already selected are read first
    // and merged in.
    auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    uint32_t current = reply ? reply->your_event_mask : 0;
    std::free(reply);
    if ((current & mask) == mask)
        return;
    const uint32_t values[] = {current | mask};
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, values);
    xcb_flush(c);
}

std::shared_ptr<void> listen(EventListener listener)
{
    EventHub& h = hub();
    // Without an application object the listener is still stored, and a later call installs the
    // filter.
    if (!h.installed && qGuiApp) {
        qGuiApp->installNativeEventFilter(&h);
        h.installed = true;
    }
    auto entry = std::make_shared<EventListener>(std::move(listener));
    h.listeners.push_back(entry);
    // Drop expired entries now and then so the list stays short.
    h.listeners.remove_if([](const std::weak_ptr<EventListener>& w) { return w.expired(); });
    return entry;
}

} // namespace platform::x11::detail
