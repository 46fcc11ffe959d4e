/*
 * Docks an icon window into the desktop's system tray by the X11 tray protocol and reports what
 * the tray made of it. One implementation finds the tray manager through a selection owner, sends
 * it a dock request and learns of later changes from raw X events, which handle() turns into
 * callbacks. Sizes and positions are asked of the server at call time, while the tray's colours
 * are cached per manager. makeSystemTray() picks this implementation or an inert one by whether an
 * xcb connection exists. FakeSystemTray plays the manager in memory and fires the same callbacks.
 */
#include "platform/x11/SystemTray.h"
#include "platform/x11/XcbSupport.h"

#include "platform/foundation/SystemLog.h"

#include <cstdlib>

namespace platform::x11 {

namespace {

using namespace detail;

constexpr uint32_t kRequestDock = 0;
constexpr uint32_t kXEmbedMapped = 1;
// WM_SIZE_HINTS flags.
constexpr uint32_t kPSize = 1u << 3;
constexpr uint32_t kPMinSize = 1u << 4;
constexpr uint32_t kPBaseSize = 1u << 8;

class XcbSystemTray final : public SystemTray {
public:
    // The order matters: handle() compares against the selection atom, and listening starts before
    // the search, so a manager that announces itself in between is still noticed. MANAGER messages
    // go to clients that select structure events on the root window, hence the mask. On screen 0
    // the selection is _NET_SYSTEM_TRAY_S0. A manager found here shows in hasManager(), without a
    // callback.
    XcbSystemTray()
    {
        m_selection = atom("_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber()));
        m_listener = listen([this](const xcb_generic_event_t& e) { handle(e); });
        addEventMask(rootWindow(), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        findManager();
    }

    bool hasManager() const override { return m_manager != XCB_WINDOW_NONE; }

    // The manager names a visual by id, and the id alone does not tell its depth, so the visuals
    // of the screens are searched for it. A missing property or an unknown id counts as no alpha.
    bool offersAlphaVisual() const override
    {
        xcb_connection_t* c = connection();
        if (!c || !hasManager())
            return false;
        auto cookie = xcb_get_property(c, 0, m_manager, atom("_NET_SYSTEM_TRAY_VISUAL"), XCB_ATOM_VISUALID, 0, 1);
        auto* reply = xcb_get_property_reply(c, cookie, nullptr);
        xcb_visualid_t visual = 0;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            visual = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        if (!visual)
            return false;
        for (auto s = xcb_setup_roots_iterator(xcb_get_setup(c)); s.rem; xcb_screen_next(&s)) {
            for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
                for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                    if (v.data->visual_id == visual)
                        return d.data->depth == 32;
                }
            }
        }
        return false;
    }

    // Both values are stored even when there is no manager and the result is false. A manager that
    // appears later does not get the window by itself; dock() has to be called again. True means
    // the request was sent, not that the tray has taken the window.
    bool dock(WindowId window, PixelSize wanted) override
    {
        m_window = window;
        m_wanted = wanted;
        return requestDock();
    }

    void setWantedSize(PixelSize wanted) override
    {
        m_wanted = wanted;
        if (m_window != XCB_WINDOW_NONE)
            writeSizeHints();
    }

    // Sends nothing to the server: the window is just forgotten, so its events no longer match in
    // handle() and the window getters return empty.
    void undock() override { m_window = XCB_WINDOW_NONE; }

    std::optional<WindowId> dockedWindow() const override
    {
        if (m_window == XCB_WINDOW_NONE)
            return std::nullopt;
        return m_window;
    }

    std::optional<PixelSize> grantedSize() const override
    {
        xcb_connection_t* c = connection();
        if (!c || m_window == XCB_WINDOW_NONE)
            return std::nullopt;
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, m_window), nullptr);
        if (!geometry)
            return std::nullopt;
        PixelSize size{geometry->width, geometry->height};
        std::free(geometry);
        return size;
    }

    std::optional<PixelRect> globalRect() const override
    {
        if (!connection() || m_window == XCB_WINDOW_NONE)
            return std::nullopt;
        return rectOnRoot(m_window);
    }

    // Climbs from the icon window towards the root. With icon, socket, bar and root nested in that
    // order, slot is the socket's size, rect is the bar's place on the root, and strut comes from
    // the nearest ancestor that has one. An icon directly on the root is in no panel and gives
    // nullopt.
    std::optional<TrayPanel> panel() const override
    {
        xcb_connection_t* c = connection();
        if (!c || m_window == XCB_WINDOW_NONE)
            return std::nullopt;
        TrayPanel panel;
        xcb_window_t outermost = XCB_WINDOW_NONE;
        xcb_window_t window = m_window;
        // A tray nests its icons a few windows deep; a window manager may frame the bar.
        for (int depth = 0; depth < 16; ++depth) {
            auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
            if (!tree)
                return std::nullopt;
            const xcb_window_t parent = tree->parent;
            const xcb_window_t root = tree->root;
            std::free(tree);
            if (parent == XCB_WINDOW_NONE || parent == root)
                break;
            if (depth == 0) {
                if (auto* socket = xcb_get_geometry_reply(c, xcb_get_geometry(c, parent), nullptr)) {
                    panel.slot = PixelSize{socket->width, socket->height};
                    std::free(socket);
                }
            }
            window = parent;
            outermost = parent;
            if (!panel.strut)
                panel.strut = strutSide(window);
        }
        if (outermost == XCB_WINDOW_NONE)
            return std::nullopt;
        const auto rect = rectOnRoot(outermost);
        if (!rect)
            return std::nullopt;
        panel.rect = *rect;
        return panel;
    }

    std::optional<RgbColor> foregroundColor() const override
    {
        xcb_connection_t* c = connection();
        if (!c || !hasManager())
            return std::nullopt;
        // Read once per manager and again when it changes them (a property notify): callers
        // may ask on every redraw, and each round trip would wake the program twice.
        if (m_colorsOf == m_manager)
            return m_colors;
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, m_manager, atom("_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL, 0, 12), nullptr);
        std::optional<RgbColor> color;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 12) {
            // Sixteen bits a channel: foreground, error, warning, success.
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            // The high byte of each 16-bit channel is kept: 0xffff becomes 255 and 0x8000 becomes
            // 128.
            color = RgbColor{int((v[0] & 0xffff) >> 8), int((v[1] & 0xffff) >> 8), int((v[2] & 0xffff) >> 8)};
        }
        std::free(reply);
        // An absent or short property is cached as an empty colour too, so the server is not asked
        // again until the manager or the property changes.
        m_colors = color;
        m_colorsOf = m_manager;
        return color;
    }

    // Replaces what the window shows, so the icon has to be drawn again afterwards. The server
    // handles one connection's requests in order, so the image read last holds the cleared
    // background. Zero width and height make the clear reach the window's far edges, and its
    // exposures argument of 0 raises no Expose event, which handle() would report as a new
    // background.
    PixelImage parentBackground() override
    {
        xcb_connection_t* c = connection();
        PixelImage image;
        if (!c || m_window == XCB_WINDOW_NONE)
            return image;
        const uint32_t parentRelative[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE};
        xcb_change_window_attributes(c, m_window, XCB_CW_BACK_PIXMAP, parentRelative);
        // The server paints the parent's background into the window; read it back before
        // anything of ours is drawn over it.
        xcb_clear_area(c, 0, m_window, 0, 0, 0, 0);
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, m_window), nullptr);
        if (!geometry)
            return image;
        const int width = geometry->width;
        const int height = geometry->height;
        const int depth = geometry->depth;
        std::free(geometry);
        auto* reply = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, 0, 0, uint16_t(width), uint16_t(height), ~0u),
            nullptr);
        if (!reply)
            return image;
        // Only the common layout: 24 or 32 bits deep, 32 bits a pixel, in the client's order.
        const int length = xcb_get_image_data_length(reply);
        // A 24 by 24 icon needs 2304 bytes; a shorter reply or another depth leaves the image
        // empty instead of reading past the data.
        if ((depth == 24 || depth == 32) && length >= width * height * 4) {
            const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
            image.width = width;
            image.height = height;
            image.pixels.reserve(std::size_t(width) * std::size_t(height));
            // At depth 24 the top byte carries no alpha, so it is forced to opaque: 0x00336699
            // becomes 0xff336699.
            for (int i = 0; i < width * height; ++i)
                image.pixels.push_back(0xff000000u | (data[i] & 0x00ffffffu));
        }
        std::free(reply);
        return image;
    }

private:
    // A window's rectangle on the root, asked of the server now.
    static std::optional<PixelRect> rectOnRoot(xcb_window_t window)
    {
        xcb_connection_t* c = connection();
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        if (!geometry)
            return std::nullopt;
        // Geometry positions are relative to the parent window, so the window's own corner is
        // translated to root coordinates instead.
        auto* origin = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), nullptr);
        std::optional<PixelRect> rect;
        if (origin)
            rect = PixelRect{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
        std::free(origin);
        std::free(geometry);
        return rect;
    }

    // The side whose strut is widest, from the partial strut (12 values) or the old one (4).
    static std::optional<TrayPanel::Side> strutSide(xcb_window_t window)
    {
        xcb_connection_t* c = connection();
        // Both properties start with the same four widths, so one reading serves both; the older
        // one is tried when the first is absent or has no width above zero.
        for (const char* name : {"_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"}) {
            auto* reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, window, atom(name), XCB_ATOM_CARDINAL, 0, 12), nullptr);
            if (!reply)
                continue;
            const int count = xcb_get_property_value_length(reply) / 4;
            std::optional<TrayPanel::Side> side;
            if (reply->format == 32 && count >= 4) {
                const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
                // left, right, top, bottom
                const TrayPanel::Side sides[] = {TrayPanel::Side::Left, TrayPanel::Side::Right, TrayPanel::Side::Top,
                                                 TrayPanel::Side::Bottom};
                // {0, 0, 0, 48} gives Bottom. On a tie the earlier side stays, and four zeros
                // leave side unset.
                uint32_t widest = 0;
                for (int i = 0; i < 4; ++i) {
                    if (v[i] > widest) {
                        widest = v[i];
                        side = sides[i];
                    }
                }
            }
            std::free(reply);
            if (side)
                return side;
        }
        return std::nullopt;
    }

    // Takes the selection's current owner as the manager, and so clears m_manager when nobody owns
    // it. Runs at construction and again when a manager announces itself.
    void findManager()
    {
        xcb_connection_t* c = connection();
        if (!c)
            return;
        m_colorsOf = XCB_WINDOW_NONE; // a new manager's colours are read afresh
        auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr);
        m_manager = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        if (m_manager != XCB_WINDOW_NONE) {
            // Its DestroyNotify tells us the tray went away.
            const uint32_t values[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
            xcb_change_window_attributes(c, m_manager, XCB_CW_EVENT_MASK, values);
            xcb_flush(c);
        }
    }

    // The hints tell the tray what size to allot, and the configure request asks for the same size
    // on the window itself. The flags word is 8 + 16 + 256 = 280, which marks size, minimum and
    // base as filled in; entries left at zero have no flag and do not count.
    void writeSizeHints()
    {
        xcb_connection_t* c = connection();
        uint32_t hints[18] = {};
        hints[0] = kPSize | kPMinSize | kPBaseSize;
        hints[3] = uint32_t(m_wanted.width);
        hints[4] = uint32_t(m_wanted.height);
        hints[5] = uint32_t(m_wanted.width);  // min
        hints[6] = uint32_t(m_wanted.height);
        hints[15] = uint32_t(m_wanted.width); // base
        hints[16] = uint32_t(m_wanted.height);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        const uint32_t size[] = {uint32_t(m_wanted.width), uint32_t(m_wanted.height)};
        xcb_configure_window(c, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(c);
    }

    // The embedding info and the size hints are written before the dock message, so the tray finds
    // them when it looks at the window.
    bool requestDock()
    {
        xcb_connection_t* c = connection();
        if (!c || m_window == XCB_WINDOW_NONE || !hasManager())
            return false;
        const uint32_t info[] = {0, kXEmbedMapped};
        const xcb_atom_t xembedInfo = atom("_XEMBED_INFO");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, xembedInfo, xembedInfo, 32, 2, info);
        writeSizeHints();

        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_manager;
        message.type = atom("_NET_SYSTEM_TRAY_OPCODE");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = kRequestDock;
        message.data.data32[2] = m_window;
        // An empty event mask delivers the message to the client that created the manager window.
        xcb_send_event(c, 0, m_manager, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        return true;
    }

    void handle(const xcb_generic_event_t& event)
    {
        // The top bit marks events sent by another client, as MANAGER messages are: 161 & 0x7f
        // gives 33, XCB_CLIENT_MESSAGE. Without the mask they would miss their case.
        switch (event.response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            // Managers of other selections announce themselves in the same way, so the selection
            // is compared too.
            if (message.type == atom("MANAGER") && message.data.data32[1] == m_selection) {
                findManager();
                foundation::SystemLog::write(QStringLiteral("tray: a tray manager appeared"));
                // Runs after the search, so a listener may call dock() from here and reach the new
                // manager.
                if (onManagerChanged)
                    onManagerChanged(hasManager());
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            if (destroyed.window == m_manager && m_manager != XCB_WINDOW_NONE) {
                m_manager = XCB_WINDOW_NONE;
                foundation::SystemLog::write(QStringLiteral("tray: the tray manager went away"));
                if (onManagerChanged)
                    onManagerChanged(false);
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            if (configure.window == m_window && m_window != XCB_WINDOW_NONE && onGeometryChanged)
                onGeometryChanged();
            break;
        }
        case XCB_EXPOSE: {
            const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
            // The tray cleared our window to redraw what lies behind it; the last part of a
            // series is enough.
            if (expose.window == m_window && m_window != XCB_WINDOW_NONE && expose.count == 0 && onBackgroundChanged)
                onBackgroundChanged();
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (property.window == m_manager && m_manager != XCB_WINDOW_NONE
                && property.atom == atom("_NET_SYSTEM_TRAY_COLORS")) {
                // Marked stale before the callback, so a listener that asks for the colour there
                // has it read afresh.
                m_colorsOf = XCB_WINDOW_NONE;
                if (onBackgroundChanged)
                    onBackgroundChanged();
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
            // Moving into or out of a tray socket changes the place on screen even if the size
            // stays.
            if (reparent.window == m_window && m_window != XCB_WINDOW_NONE && onGeometryChanged)
                onGeometryChanged();
            break;
        }
        default:
            break;
        }
    }

    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_window_t m_manager = XCB_WINDOW_NONE;
    // The manager whose colours m_colors holds.
    mutable xcb_window_t m_colorsOf = XCB_WINDOW_NONE;
    // May be empty and still valid: the manager named by m_colorsOf published no usable colours.
    mutable std::optional<RgbColor> m_colors;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    PixelSize m_wanted;
    // Declared last, so it is destroyed first and handle() is no longer called on a tray being
    // torn down.
    std::shared_ptr<void> m_listener;
};

// Not on X11: no tray ever appears.
class AbsentSystemTray final : public SystemTray {
public:
    bool hasManager() const override { return false; }
    bool offersAlphaVisual() const override { return false; }
    bool dock(WindowId, PixelSize) override { return false; }
    void setWantedSize(PixelSize) override {}
    void undock() override {}
    std::optional<WindowId> dockedWindow() const override { return std::nullopt; }
    std::optional<PixelSize> grantedSize() const override { return std::nullopt; }
    std::optional<PixelRect> globalRect() const override { return std::nullopt; }
    std::optional<TrayPanel> panel() const override { return std::nullopt; }
    std::optional<RgbColor> foregroundColor() const override { return std::nullopt; }
    PixelImage parentBackground() override { return {}; }
};

} // namespace

// The choice holds for the life of the object: called before the application exists, it yields the
// tray that stays absent.
std::unique_ptr<SystemTray> makeSystemTray()
{
    if (detail::connection())
        return std::make_unique<XcbSystemTray>();
    return std::make_unique<AbsentSystemTray>();
}

// Without a manager the window is remembered, but no request is counted and the result is false,
// as in the real tray. Otherwise the old position is kept and the size replaced: a rectangle at
// (100, 5) and a policy granting 24 by 24 give (100, 5, 24, 24). No geometry callback fires.
bool FakeSystemTray::dock(WindowId window, PixelSize wanted)
{
    m_wanted = wanted;
    if (!m_manager) {
        m_docked = window;
        return false;
    }
    m_docked = window;
    ++m_dockRequests;
    PixelSize granted = grantPolicy ? grantPolicy(wanted) : wanted;
    m_rect = PixelRect{m_rect ? m_rect->x : 0, m_rect ? m_rect->y : 0, granted.width, granted.height};
    return true;
}

void FakeSystemTray::undock()
{
    m_docked.reset();
    m_rect.reset();
}

std::optional<PixelSize> FakeSystemTray::grantedSize() const
{
    if (!m_docked || !m_rect)
        return std::nullopt;
    return PixelSize{m_rect->width, m_rect->height};
}

std::optional<PixelRect> FakeSystemTray::globalRect() const
{
    if (!m_docked)
        return std::nullopt;
    return m_rect;
}

void FakeSystemTray::setForegroundColor(std::optional<RgbColor> color)
{
    m_foreground = color;
    if (onBackgroundChanged)
        onBackgroundChanged();
}

void FakeSystemTray::setBackground(PixelImage background)
{
    m_background = std::move(background);
    if (onBackgroundChanged)
        onBackgroundChanged();
}

// Losing the manager clears the rectangle but leaves the window docked, so a size is known again
// only after the next dock() or grant(). The state is set before the callback, which may query it.
void FakeSystemTray::setManager(bool present)
{
    m_manager = present;
    if (!present)
        m_rect.reset();
    if (onManagerChanged)
        onManagerChanged(present);
}

// Sets position and size directly, without asking grantPolicy. The getters show it just while a
// window is docked.
void FakeSystemTray::grant(PixelRect rect)
{
    m_rect = rect;
    if (onGeometryChanged)
        onGeometryChanged();
}

} // namespace platform::x11
