#include "platform/ui/StatusBar.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QSurfaceFormat>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
// The strip keeps this far from the primary screen's right edge.
constexpr int kStripMargin = 8;
// Slots seen in the wild; a bar thinner or thicker than these still gets an icon.
constexpr int kMinimumSlot = 16;
constexpr int kMaximumSlot = 64;

ScreenEdge edgeOfSide(x11::TrayPanel::Side side)
{
    switch (side) {
    case x11::TrayPanel::Side::Top:
        return ScreenEdge::Top;
    case x11::TrayPanel::Side::Bottom:
        return ScreenEdge::Bottom;
    case x11::TrayPanel::Side::Left:
        return ScreenEdge::Left;
    case x11::TrayPanel::Side::Right:
        return ScreenEdge::Right;
    }
    return ScreenEdge::Top;
}
} // namespace

// Watches the host window: its mouse events (for did-move), resizes (for the
// variable length) and its destruction.
class StatusItem::WindowWatcher final : public QObject {
public:
    WindowWatcher(StatusItem& item, QWindow* window)
        : m_item(item)
        , m_window(window)
    {
        window->installEventFilter(this);
        QObject::connect(window, &QObject::destroyed, this, [this] { m_item.hostWindowDestroyed(); });
    }

    ~WindowWatcher() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            m_item.checkForMove();
            break;
        case QEvent::Resize:
        case QEvent::Move:
            m_item.refreshGranted();
            m_item.checkForMove();
            break;
        default:
            break;
        }
        return false;
    }

private:
    StatusItem& m_item;
    QPointer<QWindow> m_window;
};

// --- StatusBar ---

StatusBar& StatusBar::system()
{
    static StatusBar bar(x11::makeSystemTray());
    return bar;
}

StatusBar::StatusBar(std::unique_ptr<x11::SystemTray> tray)
    : m_tray(std::move(tray))
{
    m_tray->onManagerChanged = [this](bool present) {
        if (m_item)
            m_item->trayChanged(present);
    };
    m_tray->onBackgroundChanged = [this] {
        if (m_item)
            m_item->refreshBackdrop();
    };
    m_tray->onGeometryChanged = [this] {
        if (m_item) {
            m_item->followPanel();
            m_item->refreshGranted();
            m_item->checkWhileSettling();
        }
    };
}

StatusBar::~StatusBar()
{
    m_tray->onManagerChanged = nullptr;
    m_tray->onGeometryChanged = nullptr;
    m_tray->onBackgroundChanged = nullptr;
}

double StatusBar::thickness() const
{
    if (m_item && m_item->placement() == StatusItem::Placement::Tray) {
        if (const auto granted = m_tray->grantedSize(); granted && granted->height > 0)
            return granted->height / m_item->pixelRatio();
    }
    return defaultThickness;
}

std::unique_ptr<StatusItem> StatusBar::statusItem(double length)
{
    return std::unique_ptr<StatusItem>(new StatusItem(*this, length));
}

// --- StatusItem ---

StatusItem::StatusItem(StatusBar& bar, double length)
    : m_bar(bar)
    , m_length(length)
{
    if (m_bar.m_item)
        foundation::SystemLog::write(QStringLiteral("status bar: a second item replaces the first in the tray"));
    m_bar.m_item = this;
    Screens::setStatusItemLocator([this] { return screenRect(); });
    Screens::setStatusItemEdgeLocator([this] { return edge(); });
}

StatusItem::~StatusItem()
{
    setWindow(nullptr);
    setHostWindow(nullptr);
    if (m_bar.m_item == this) {
        m_bar.m_item = nullptr;
        Screens::setStatusItemLocator(nullptr);
        Screens::setStatusItemEdgeLocator(nullptr);
    }
}

double StatusItem::pixelRatio() const
{
    const double ratio = m_window ? m_window->devicePixelRatio() : 1.0;
    return ratio > 0 ? ratio : 1.0;
}

double StatusItem::wantedWidth() const
{
    if (m_length >= 0)
        return m_length;
    return m_contentWidth;
}

void StatusItem::setContentWidth(double width)
{
    if (width == m_contentWidth)
        return;
    m_contentWidth = width;
    if (m_length < 0)
        askForWidth();
}

void StatusItem::askForWidth()
{
    if (!m_window)
        return;
    const double ratio = pixelRatio();
    if (m_placement == Placement::Tray) {
        const x11::PixelSize wanted = wantedPixels();
        m_window->setMinimumSize(QSize(int(std::ceil(wanted.width / ratio)), int(std::ceil(wanted.height / ratio))));
        m_bar.m_tray->setWantedSize(wanted);
        refreshGranted();
    } else if (m_placement == Placement::Strip) {
        placeInStrip();
    }
}

void StatusItem::setLength(double length)
{
    if (length == m_length)
        return;
    m_length = length;
    if (!m_window)
        return;
    askForWidth();
}

void StatusItem::setWindow(Window* window)
{
    Window* previous = m_uiWindow.get();
    if (window == previous)
        return;
    if (previous) {
        previous->orderOut();
        setHostWindow(nullptr);
        previous->setPlacedBySystem(false);
    }
    m_uiWindow = window;
    if (!window) {
        setHostWindow(nullptr);
        return;
    }
    // Transparent only where the tray blends our pixels; elsewhere an unpainted pixel
    // shows black, so the item stands on the bar's own background once it is read, and on
    // the desktop's window colour until then.
    if (!window->qtWindow()->handle()) {
        const bool blended = m_bar.m_tray->hasManager() && m_bar.m_tray->offersAlphaVisual();
        window->setOpaque(!blended);
        if (!blended && window->backgroundColor().alpha() < 1)
            window->setBackgroundColor(
                graphics::Color::fromQColor(QGuiApplication::palette().color(QPalette::Window)));
    }
    window->setPlacedBySystem(true);
    if (m_length < 0 && window->frame().width() > 0)
        m_contentWidth = window->frame().width();
    QWindow* host = window->qtWindow();
    if (host->width() <= 0 || host->height() <= 0) {
        host->resize(int(std::ceil(window->frame().width())), int(std::ceil(window->frame().height())));
    }
    setHostWindow(host);
    window->orderFront();
    if (const auto rect = screenRect())
        window->setPlacedFrame(*rect);
    refreshBackdrop();
}

void StatusItem::refreshBackdrop()
{
    Window* window = m_uiWindow.get();
    if (!window)
        return;
    x11::SystemTray& tray = *m_bar.m_tray;
    if (m_placement != Placement::Tray || tray.offersAlphaVisual()) {
        window->setBackdrop(QImage());
        m_darkBackdrop.reset();
    } else if (x11::PixelImage pixels = tray.parentBackground(); !pixels.isEmpty()) {
        QImage image(pixels.width, pixels.height, QImage::Format_RGB32);
        double luminance = 0;
        for (int y = 0; y < pixels.height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < pixels.width; ++x) {
                const QRgb pixel = pixels.pixels[std::size_t(y) * std::size_t(pixels.width) + std::size_t(x)];
                line[x] = pixel;
                luminance += 0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel);
            }
        }
        luminance /= 255.0 * pixels.width * pixels.height;
        window->setBackdrop(image);
        m_darkBackdrop = luminance < 0.4;
    } else {
        // Unreadable (not mapped yet): the window stays on its own colour for now.
        window->setNeedsDisplayInRect(graphics::Rect(0, 0, window->frame().width(), window->frame().height()));
    }
    // The tray's colours come with the same news.
    if (const auto colour = foregroundColor(); colour != m_reportedForeground) {
        m_reportedForeground = colour;
        if (onAppearanceChanged)
            onAppearanceChanged();
    }
}

std::optional<graphics::Color> StatusItem::foregroundColor() const
{
    if (m_placement != Placement::Tray)
        return std::nullopt;
    if (const auto color = m_bar.m_tray->foregroundColor())
        return graphics::Color::rgb(color->red / 255.0, color->green / 255.0, color->blue / 255.0, 1.0);
    // A bar whose background we read decides, whatever the program's theme: a dark
    // theme's white glyph vanishes on a light bar as a light theme's black one on a dark bar.
    if (m_darkBackdrop)
        return *m_darkBackdrop ? graphics::Color::rgb(0.94, 0.94, 0.94, 1.0)
                               : graphics::Color::system(graphics::SystemColor::Label).resolved(graphics::Appearance::Light);
    return std::nullopt;
}

void StatusItem::setHostWindow(QWindow* window)
{
    if (window == m_window)
        return;
    if (m_window) {
        m_watcher.reset();
        if (m_placement == Placement::Tray)
            m_bar.m_tray->undock();
        m_window->hide();
        m_placement = Placement::None;
    }
    m_window = window;
    m_granted = 0;
    if (!m_window) {
        checkForMove();
        return;
    }
    if (m_contentWidth <= 0)
        m_contentWidth = m_window->width();
    // Override-redirect: the window manager must not frame it before the tray takes
    // it, nor while it stands alone as the strip.
    m_window->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    m_window->resize(int(std::ceil(wantedWidth())),
                     m_window->height() > 0 ? m_window->height() : int(StatusBar::defaultThickness));
    m_watcher = std::make_unique<WindowWatcher>(*this, m_window);
    place();
}

void StatusItem::hostWindowDestroyed()
{
    // Gone without being handed back: forget it, and the tray's copy of it.
    if (m_placement == Placement::Tray)
        m_bar.m_tray->undock();
    m_window = nullptr;
    m_uiWindow.reset();
    m_placement = Placement::None;
    m_granted = 0;
    checkForMove();
}

void StatusItem::place()
{
    x11::SystemTray& tray = *m_bar.m_tray;
    if (tray.hasManager()) {
        if (!m_window->handle()) {
            if (tray.offersAlphaVisual()) {
                QSurfaceFormat format = m_window->format();
                format.setAlphaBufferSize(8);
                m_window->setFormat(format);
            }
            m_window->create();
        }
        if (showDocked(wantedPixels())) {
            refreshGranted();
            checkWhileSettling();
            return;
        }
    }
    placeInStrip();
}

x11::PixelSize StatusItem::wantedPixels() const
{
    const double ratio = pixelRatio();
    const int height = m_panelThickness > 0 ? m_panelThickness : int(std::ceil(m_window->height() * ratio));
    int width = int(std::ceil(wantedWidth() * ratio));
    // In a slot the tray keeps, the icon takes all of it.
    if (m_slotFromTray)
        width = std::max(width, m_slotWidth);
    return {width, height};
}

void StatusItem::followPanel()
{
    if (!m_window || m_placement != Placement::Tray)
        return;
    const auto panel = m_bar.m_tray->panel();
    if (!panel || panel->rect.isEmpty())
        return;
    const ScreenEdge side = edge();
    const bool across = side == ScreenEdge::Top || side == ScreenEdge::Bottom;
    // The slot is the bar less its border, which a tray keeps on both sides: as far as our
    // icon stands from the bar's start.
    const auto icon = m_bar.m_tray->globalRect();
    const int border = icon ? std::max(0, across ? icon->y - panel->rect.y : icon->x - panel->rect.x) : 0;
    const int barThickness = across ? panel->rect.height : panel->rect.width;
    int thickness = std::clamp(barThickness - 2 * border, kMinimumSlot, kMaximumSlot);
    // A tray that keeps a slot of its own, smaller than our window (xfce4-panel), decides:
    // from then on the item fits that slot and asks for no more.
    const x11::PixelSize slot = panel->slot;
    if (icon && slot.width > 0 && slot.height > 0 && (icon->width > slot.width || icon->height > slot.height))
        m_slotFromTray = true;
    else if (m_slotFromTray && (across ? slot.width : slot.height) == int(std::ceil(wantedWidth() * pixelRatio())))
        // The slot grew to what we asked after all: a tray that sizes by our hints (trayer)
        // but was caught still at the old size while our window had already grown.
        m_slotFromTray = false;
    if (m_slotFromTray && slot.width > 0 && slot.height > 0) {
        thickness = across ? slot.height : slot.width;
        m_slotWidth = across ? slot.width : slot.height;
    }
    if (thickness == m_panelThickness)
        return;
    m_panelThickness = thickness;
    // Trays that size icons by their hints (trayer) now give a slot as thick as the bar;
    // the others keep their own size, and the content follows what they give.
    askForWidth();
}

ScreenEdge StatusItem::edge() const
{
    if (m_placement != Placement::Tray)
        return ScreenEdge::Top;
    const auto panel = m_bar.m_tray->panel();
    if (panel && panel->strut)
        return edgeOfSide(*panel->strut);
    const auto rect = screenRect();
    if (!rect)
        return ScreenEdge::Top;
    const auto screen = Screens::holding(*rect);
    if (!screen)
        return ScreenEdge::Top;
    // A bar clearly longer one way than the other tells the axis; its place the side.
    if (panel && !panel->rect.isEmpty()) {
        const double ratio = pixelRatio();
        const graphics::Rect bar = Screens::fromQtGlobal(QRectF(panel->rect.x / ratio, panel->rect.y / ratio,
                                                                panel->rect.width / ratio, panel->rect.height / ratio));
        if (bar.width() > 2 * bar.height())
            return bar.midY() >= screen->frame.midY() ? ScreenEdge::Top : ScreenEdge::Bottom;
        if (bar.height() > 2 * bar.width())
            return bar.midX() < screen->frame.midX() ? ScreenEdge::Left : ScreenEdge::Right;
    }
    return Screens::nearestEdge(*rect, screen->frame);
}

bool StatusItem::showDocked(x11::PixelSize wanted)
{
    // The tray maps the window itself and sizes it from the hints it finds then. A
    // window we had mapped ourselves gets a 1-pixel-wide icon from trayer, so an
    // unmapped one is handed over; Qt paints it all the same once it is exposed.
    const double ratio = pixelRatio();
    m_window->setMinimumSize(QSize(int(std::ceil(wanted.width / ratio)), int(std::ceil(wanted.height / ratio))));
    if (m_window->isVisible())
        m_window->hide();
    m_window->create();
    if (!m_bar.m_tray->dock(x11::WindowId(m_window->winId()), wanted))
        return false;
    m_placement = Placement::Tray;
    return true;
}

void StatusItem::placeInStrip()
{
    // Standing there already, a new width only moves the window's left edge.
    const bool shown = m_placement == Placement::Strip && m_window->isVisible();
    m_placement = Placement::Strip;
    m_window->setMinimumSize(QSize(0, 0));
    const auto screens = Screens::list();
    const int width = int(std::ceil(wantedWidth()));
    const int height = int(StatusBar::defaultThickness);
    if (!screens.empty()) {
        // In the work area, below a top panel's strut, where nothing covers it.
        const QRectF primary = Screens::toQtGlobal(screens.front().visibleFrame);
        m_window->setGeometry(int(std::round(primary.right())) - width - kStripMargin, int(std::round(primary.top())),
                              width, height);
    } else {
        m_window->resize(width, height);
    }
    if (!shown) {
        m_window->show();
        m_window->raise();
    }
    refreshGranted();
    checkForMove();
}

void StatusItem::trayChanged(bool hasManager)
{
    if (!m_window)
        return;
    if (hasManager) {
        // A first tray, or one that restarted: the window stands in the strip now.
        m_panelThickness = 0;
        m_slotFromTray = false;
        m_slotWidth = 0;
        if (!showDocked(wantedPixels()))
            return;
        foundation::SystemLog::write(QStringLiteral("status bar: docked in the tray"));
        refreshGranted();
        checkWhileSettling();
        return;
    } else {
        // The server handed the window back to the root; it stands in the strip until
        // a tray appears again.
        foundation::SystemLog::write(QStringLiteral("status bar: no tray, showing the strip"));
        placeInStrip();
        return;
    }
    refreshGranted();
    checkForMove();
}

void StatusItem::checkWhileSettling()
{
    checkForMove();
    // A tray lays its icons out in steps, and moving its own windows moves ours without
    // telling us: look again a little later, until the layout has settled.
    m_settleChecks.clear();
    for (const double delay : {0.1, 0.3, 1.0}) {
        m_settleChecks.push_back(foundation::Timer::singleShot(delay, [this](foundation::Timer&) {
            followPanel();
            refreshBackdrop();
            refreshGranted();
            checkForMove();
        }));
    }
}

void StatusItem::refreshGranted()
{
    double granted = 0;
    if (m_window) {
        if (m_placement == Placement::Tray) {
            if (const auto size = m_bar.m_tray->grantedSize())
                granted = size->width / pixelRatio();
        } else if (m_placement == Placement::Strip) {
            granted = m_window->width();
        }
    }
    if (granted == m_granted)
        return;
    m_granted = granted;
    if (onGrantedWidthChanged)
        onGrantedWidthChanged(granted);
}

std::optional<graphics::Rect> StatusItem::screenRect() const
{
    if (!m_window)
        return std::nullopt;
    if (m_placement == Placement::Tray) {
        const auto rect = m_bar.m_tray->globalRect();
        if (!rect)
            return std::nullopt;
        const double ratio = pixelRatio();
        return Screens::fromQtGlobal(QRectF(rect->x / ratio, rect->y / ratio, rect->width / ratio, rect->height / ratio));
    }
    if (m_placement == Placement::Strip)
        return Screens::fromQtGlobal(QRectF(m_window->geometry()));
    return std::nullopt;
}

void StatusItem::checkForMove()
{
    const auto rect = screenRect();
    if (Window* window = m_uiWindow.get(); window && rect)
        window->setPlacedFrame(*rect);
    if (rect == m_lastRect)
        return;
    const bool hadRect = m_lastRect.has_value();
    m_lastRect = rect;
    if (hadRect && onDidMove)
        onDidMove();
}

} // namespace platform::ui
