#pragma once
// The desktop's status bar and our item in it. On X11 the item is our own window
// docked in the system tray; X's implicit grab then gives that window every drag and
// the release after a press on it, wherever the pointer goes, so no pointer grab is
// ever taken. Without a tray the window stands as a small strip at the top edge of
// the primary screen's work area instead, and moves into a tray as soon as one appears.
// The item asks for a slot as thick as the bar holding the tray.
#include "platform/foundation/Timer.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Screen.h"
#include "platform/foundation/Weak.h"
#include "platform/x11/SystemTray.h"

#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace platform::ui {

class StatusItem;
class Window;

class StatusBar {
public:
    // The thickness before a tray said otherwise, as the documents' menu bar has it.
    static constexpr double defaultThickness = 22.0;

    // The program's status bar, over the X display's tray (or none off X11).
    static StatusBar& system();

    // A status bar over `tray`; tests pass an x11::FakeSystemTray (a headless bar).
    explicit StatusBar(std::unique_ptr<x11::SystemTray> tray);
    ~StatusBar();
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    // The height the tray gives our icon, else the strip's.
    double thickness() const;
    // A new item; `length` is a width in points or StatusItem::variableLength.
    std::unique_ptr<StatusItem> statusItem(double length);

    x11::SystemTray& tray() const { return *m_tray; }

private:
    friend class StatusItem;
    std::unique_ptr<x11::SystemTray> m_tray;
    StatusItem* m_item = nullptr; // the tray docks one window per bar
};

class StatusItem {
public:
    // The item is as wide as the content it shows.
    static constexpr double variableLength = -1.0;

    enum class Placement {
        None,  // no window to show yet
        Tray,  // docked in the system tray
        Strip, // standing alone at the top of the primary screen
    };

    ~StatusItem();
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    StatusBar& statusBar() const { return m_bar; }

    double length() const { return m_length; }
    void setLength(double length);

    // The window that shows the item's content (not owned; one destroyed first is
    // forgotten). It is shown docked, or in the strip. Its
    // content width is the variable length; press, drags and release reach it directly.
    void setHostWindow(QWindow* window);
    QWindow* hostWindow() const { return m_window; }
    // The same for one of our windows showing a view tree: the tray maps and places
    // it, and its frame follows the item's rectangle on screen (did-move included), so
    // its views convert to screen space where the item really is. Not owned.
    void setWindow(Window* window);
    Window* window() const { return m_uiWindow.get(); }

    Placement placement() const { return m_placement; }
    // With the variable length: the width the content needs, in points. The window's
    // own width is what the tray gave, which may be less.
    void setContentWidth(double width);
    // The width we ask for, in points.
    double wantedWidth() const;
    // The width the tray gave; a tray may give less (or more) than asked, and the
    // content should clip or hide what does not fit. 0 until placed.
    double grantedWidth() const { return m_granted; }

    // The item's rectangle in y-up screen space, asked of the window system now.
    std::optional<graphics::Rect> screenRect() const;
    // The screen edge the item's bar stands on: the side a panel holding the tray reserves
    // with its strut, else the edge of its screen the item lies nearest to; the strip's is
    // the top.
    ScreenEdge edge() const;
    // Compares the rectangle with the last one seen and reports a move. Runs by itself
    // at every mouse event the window gets and whenever the tray rearranges; a drag
    // may call it each frame too.
    void checkForMove();

    // The colour the tray asks its icons to draw in; else, on a bar read to be dark behind
    // an icon without an alpha channel, a light one; none: the theme's.
    std::optional<graphics::Color> foregroundColor() const;
    // The foreground colour may have changed.
    std::function<void()> onAppearanceChanged;

    // The item's rectangle changed (the tray rearranged, or the item moved between
    // tray and strip).
    std::function<void()> onDidMove;
    // The granted width changed.
    std::function<void(double granted)> onGrantedWidthChanged;

private:
    friend class StatusBar;
    StatusItem(StatusBar& bar, double length);
    class WindowWatcher;

    void place();
    void askForWidth();
    void placeInStrip();
    bool showDocked(x11::PixelSize wanted);
    x11::PixelSize wantedPixels() const;
    void refreshGranted();
    void followPanel();
    void refreshBackdrop();
    void checkWhileSettling();
    void trayChanged(bool hasManager);
    void hostWindowDestroyed();
    double pixelRatio() const;

    StatusBar& m_bar;
    double m_length;
    double m_contentWidth = 0;
    QWindow* m_window = nullptr;
    foundation::WeakRef<Window> m_uiWindow;
    std::unique_ptr<WindowWatcher> m_watcher;
    Placement m_placement = Placement::None;
    double m_granted = 0;
    int m_panelThickness = 0; // the bar's thickness in pixels, once a tray's panel is known
    bool m_slotFromTray = false; // the tray keeps its own slot size
    int m_slotWidth = 0;
    std::optional<bool> m_darkBackdrop;
    std::optional<graphics::Color> m_reportedForeground;
    std::optional<graphics::Rect> m_lastRect;
    std::vector<std::unique_ptr<foundation::Timer>> m_settleChecks;
};

} // namespace platform::ui
