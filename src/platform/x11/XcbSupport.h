#pragma once
// Internal to src/platform/x11: the one place that hands out Qt's xcb connection.
// Never include this header from outside this folder.
#include <xcb/xcb.h>

#include <QByteArray>
#include <functional>
#include <memory>

namespace platform::x11::detail {

// Qt's connection when the program runs on the xcb platform, else nullptr.
xcb_connection_t* connection();
xcb_window_t rootWindow();
int screenNumber();
xcb_atom_t atom(const QByteArray& name);
// Adds `mask` to the event mask this client selects on `window`, keeping Qt's bits.
void addEventMask(xcb_window_t window, uint32_t mask);

// Every event Qt reads from the connection, before Qt handles it. Listeners are
// called on the main thread; the returned handle removes the listener when dropped.
using EventListener = std::function<void(const xcb_generic_event_t&)>;
std::shared_ptr<void> listen(EventListener listener);

} // namespace platform::x11::detail
