#pragma once
// Docking one of our windows into the desktop's system tray (the XEmbed tray protocol).
#include "platform/x11/X11Types.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform::x11 {

// The bar that holds the tray: its outermost window below the root, and the side of the
// screen its strut reserves, when it sets one.
struct TrayPanel {
    enum class Side { Top, Bottom, Left, Right };
    PixelRect rect;
    std::optional<Side> strut;
    // The window the tray embeds ours in: the slot it keeps for the icon.
    PixelSize slot;
    bool operator==(const TrayPanel&) const = default;
};

class SystemTray {
public:
    virtual ~SystemTray() = default;

    // Whether a tray manager owns the tray selection of our screen right now.
    virtual bool hasManager() const = 0;
    // Whether the tray offers a visual with an alpha channel for its icons; without
    // one the icon window takes its parent's background.
    virtual bool offersAlphaVisual() const = 0;

    // Asks the tray to embed `window`, wanting `size`. Pass an unmapped window: the tray
    // maps it, and sizes it from the hints it reads then (trayer gives a window that is
    // already mapped a width of 1). The window stays ours: when the tray goes, the
    // server hands it back to the root. False when there is no tray to ask.
    virtual bool dock(WindowId window, PixelSize wanted) = 0;
    // Tells the tray the size we now want (size hints); it may ignore them.
    virtual void setWantedSize(PixelSize wanted) = 0;
    // The icons' foreground colour the tray sets (_NET_SYSTEM_TRAY_COLORS), if it does.
    virtual std::optional<RgbColor> foregroundColor() const = 0;
    // Without an alpha visual: makes the docked window show its parent's background
    // (ParentRelative) and reads those pixels now; empty when they cannot be read.
    virtual PixelImage parentBackground() = 0;

    // Forgets the docked window; it is not unmapped here.
    virtual void undock() = 0;
    virtual std::optional<WindowId> dockedWindow() const = 0;

    // The docked window's size as the tray gave it.
    virtual std::optional<PixelSize> grantedSize() const = 0;
    // The docked window's rectangle on the root, asked of the server now.
    virtual std::optional<PixelRect> globalRect() const = 0;
    // The bar around the docked window, asked of the server now: its ancestors' struts
    // (_NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT) and the outermost one's rectangle.
    virtual std::optional<TrayPanel> panel() const = 0;

    // A tray appeared (also a restarted one; dock again) or went.
    std::function<void(bool hasManager)> onManagerChanged;
    // The tray moved or resized the docked window.
    std::function<void()> onGeometryChanged;
    // The tray redrew behind the docked window (it exposed it) or changed its colours.
    std::function<void()> onBackgroundChanged;
};

// The tray of the X display Qt is connected to, or one that never has a manager
// when the program does not run on X11.
std::unique_ptr<SystemTray> makeSystemTray();

// A tray in memory for tests: a manager comes and goes, sizes are granted by hand.
class FakeSystemTray final : public SystemTray {
public:
    bool hasManager() const override { return m_manager; }
    bool offersAlphaVisual() const override { return m_alpha; }
    bool dock(WindowId window, PixelSize wanted) override;
    void setWantedSize(PixelSize wanted) override { m_wanted = wanted; }
    void undock() override;
    std::optional<WindowId> dockedWindow() const override { return m_docked; }
    std::optional<PixelSize> grantedSize() const override;
    std::optional<PixelRect> globalRect() const override;
    std::optional<TrayPanel> panel() const override { return m_docked ? m_panel : std::nullopt; }
    std::optional<RgbColor> foregroundColor() const override { return m_foreground; }
    PixelImage parentBackground() override { return m_docked ? m_background : PixelImage(); }

    // Test controls.
    void setPanel(std::optional<TrayPanel> panel) { m_panel = panel; }
    // Both run onBackgroundChanged.
    void setForegroundColor(std::optional<RgbColor> color);
    void setBackground(PixelImage background);
    void setManager(bool present);           // runs onManagerChanged
    void setAlphaVisual(bool alpha) { m_alpha = alpha; }
    void grant(PixelRect rect);              // runs onGeometryChanged
    // The width the tray grants for a request; by default what was asked.
    std::function<PixelSize(PixelSize wanted)> grantPolicy;
    PixelSize wantedSize() const { return m_wanted; }
    int dockRequests() const { return m_dockRequests; }

private:
    bool m_manager = false;
    bool m_alpha = false;
    std::optional<WindowId> m_docked;
    std::optional<PixelRect> m_rect;
    std::optional<TrayPanel> m_panel;
    std::optional<RgbColor> m_foreground;
    PixelImage m_background;
    PixelSize m_wanted;
    int m_dockRequests = 0;
};

} // namespace platform::x11
