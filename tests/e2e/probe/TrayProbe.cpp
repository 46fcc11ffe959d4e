// Docks an icon window through the status bar and reports on stdout, one line per
// fact, what reaches it: the placement and granted width, each press, motion and
// release (X's implicit grab keeps them coming after a press, wherever the pointer
// goes), modifiers read from the keyboard, and keys reaching the shielding window
// through its keyboard grab. During a drag a full-screen shielding window shows an
// oval at the pointer and a line back to the icon; it never takes the pointer. With a
// compositor it is translucent; without one it is cut to the oval and the line.
//
//   e2e_tray_probe            run until SIGTERM
//   e2e_tray_probe --query    print "tray=<0|1> compositor=<0|1>" and exit
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"
#include "platform/x11/Compositor.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/ShapeRegion.h"
#include "platform/x11/SystemTray.h"
#include "platform/x11/WindowShaper.h"
#include "platform/x11/WindowStacking.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace platform;

namespace {

// A piped stdout is fully buffered, so without the flush a waiting reader would get these lines
// late, perhaps only at exit.
void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Painting and cutting both take their radius from this, 11 points, so the visible oval and its
// hole in the shape stay in step.
constexpr int kOvalDiameter = 22;
const QColor kOvalColor(20, 20, 20);
const QColor kLineColor(200, 30, 30);

// Reused for every drag: begin() shows it, follow() moves the oval's end of the line, end() hides
// it again. The native window stays between drags, so begin() has to set again whatever an earlier
// drag left.
class ShieldWindow final : public QRasterWindow {
public:
    ShieldWindow()
    {
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowTransparentForInput);
        QSurfaceFormat f = format();
        // The alpha channel has to be requested before create() makes the native window; a format
        // set later would not reach it.
        f.setAlphaBufferSize(8);
        setFormat(f);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

    void begin(QPoint lineStart, QPoint pointer)
    {
        m_start = lineStart;
        m_end = pointer;
        // Asked once per drag and kept, so painting and shaping agree until the release even if a
        // compositor comes or goes meanwhile. The next press asks again.
        m_translucent = m_compositor->isActive();
        // The shaper works on a native id, so the window must exist before show(). Shaping it
        // first keeps an uncut full-screen window from appearing for a moment.
        create();
        const auto id = x11::WindowId(winId());
        m_shaper->makeClickThrough(id);
        // An earlier drag without a compositor may have left its cut on this same window.
        if (m_translucent)
            m_shaper->clearVisibleRects(id);
        else
            reshape();
        show();
        m_stacking->raiseAboveAll(id);
        // X grabs the keyboard only for a viewable window, so this comes after show(). A null
        // result is reported as grab=0 and the drag goes on without keys.
        m_grab = m_keyboard->grab(id, 10.0);
        say(QStringLiteral("shield shown window=%1 translucent=%2 grab=%3")
                .arg(id)
                .arg(m_translucent ? 1 : 0)
                .arg(m_grab ? 1 : 0));
    }

    void follow(QPoint pointer)
    {
        m_end = pointer;
        // The cut moves along with the oval, and the repaint below is still needed to put the
        // right colours inside it.
        if (!m_translucent)
            reshape();
        update();
    }

    void end()
    {
        if (m_grab)
            m_grab->release();
        m_grab.reset();
        hide();
        say(QStringLiteral("shield hidden"));
    }

    x11::ModifierState modifiers() const { return m_keyboard->modifiers(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Source replaces the pixels, alpha included. With SourceOver a transparent fill would
        // change nothing, and the oval and line of the previous position would stay.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Without a compositor the cut is slightly wider than what is drawn, so its margin gets
        // the line's colour.
        p.fillRect(QRect(QPoint(), size()), m_translucent ? QColor(0, 0, 0, 0) : kLineColor);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::Antialiasing);
        const QPoint start = mapFromGlobal(m_start);
        const QPoint end = mapFromGlobal(m_end);
        p.setPen(QPen(kLineColor, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(start, end);
        p.setPen(Qt::NoPen);
        p.setBrush(kOvalColor);
        p.drawEllipse(QPointF(end), kOvalDiameter / 2.0, kOvalDiameter / 2.0);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            say(QStringLiteral("key escape"));
        else if (event->key() == Qt::Key_Shift)
            say(QStringLiteral("key shift"));
    }

private:
    void reshape()
    {
        // Without a compositor the alpha channel means nothing: show only the oval and
        // the line, so the rest of the screen stays visible.
        x11::ShapeRegion region;
        const QPoint start = mapFromGlobal(m_start);
        const QPoint end = mapFromGlobal(m_end);
        // Qt's coordinates are scaled to device pixels for the shape. At ratio 2 the point (100,
        // 50) becomes (200, 100), the line's width 2 * 2 + 1 = 5 and the oval's radius 11 * 2 +
        // 0.5 = 22.5. The additions leave room for the antialiased edges.
        const double ratio = devicePixelRatio();
        region.addSegment(start.x() * ratio, start.y() * ratio, end.x() * ratio, end.y() * ratio, 2 * ratio + 1);
        region.addDisc(end.x() * ratio, end.y() * ratio, kOvalDiameter / 2.0 * ratio + 0.5);
        m_shaper->setVisibleRects(x11::WindowId(winId()), region.rects());
    }

    std::unique_ptr<x11::Compositor> m_compositor = x11::makeCompositor();
    std::unique_ptr<x11::WindowShaper> m_shaper = x11::makeWindowShaper();
    std::unique_ptr<x11::WindowStacking> m_stacking = x11::makeWindowStacking();
    std::unique_ptr<x11::Keyboard> m_keyboard = x11::makeKeyboard();
    // Null outside a drag or when the grab failed. Declared after the keyboard, so it is destroyed
    // before it.
    std::unique_ptr<x11::KeyboardGrab> m_grab;
    QPoint m_start;
    QPoint m_end;
    bool m_translucent = false;
};

class IconWindow final : public QRasterWindow {
public:
    explicit IconWindow(ShieldWindow& shield)
        : m_shield(shield)
    {
        resize(24, 22);
    }
    // Borrowed, not owned. While it is null a press uses the pointer's position as the line's
    // start.
    void setItem(const ui::StatusItem* item) { m_item = item; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(QPoint(), size()), QColor(40, 90, 200));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        const QPointF c(width() / 2.0, height() / 2.0);
        p.drawEllipse(c, 7, 7);
        p.drawLine(c, c + QPointF(0, -5));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint global = event->globalPosition().toPoint();
        // Reset here so that the count printed at the release covers only the motions since the
        // latest press.
        m_motions = 0;
        say(QStringLiteral("press %1 %2 button=%3").arg(global.x()).arg(global.y()).arg(int(event->button())));
        // Qt's idea of a docked window's position is stale: ask the item.
        const auto rect = m_item ? m_item->screenRect() : std::nullopt;
        // With no rectangle from the item, the line starts at the press itself and has no length
        // until the pointer moves.
        const QPoint start = rect ? ui::Screens::toQtGlobal(*rect).center().toPoint() : global;
        m_shield.begin(start, global);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPoint global = event->globalPosition().toPoint();
        ++m_motions;
        const x11::ModifierState mods = m_shield.modifiers();
        say(QStringLiteral("motion %1 %2 shift=%3 alt=%4")
                .arg(global.x())
                .arg(global.y())
                .arg(mods.shift ? 1 : 0)
                .arg(mods.alt ? 1 : 0));
        m_shield.follow(global);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QPoint global = event->globalPosition().toPoint();
        // Ends the grab and hides the window first, so "shield hidden" is printed before the
        // "release" line.
        m_shield.end();
        say(QStringLiteral("release %1 %2 motions=%3").arg(global.x()).arg(global.y()).arg(m_motions));
    }

private:
    ShieldWindow& m_shield;
    const ui::StatusItem* m_item = nullptr;
    int m_motions = 0;
};

int g_signalPipe[2];

// A signal handler may call only async-signal-safe functions. write() is one; printf and Qt's quit
// are not. The byte wakes the event loop, which then quits normally; its value is not looked at.
void onSignal(int)
{
    const char c = 1;
    (void)!::write(g_signalPipe[1], &c, 1);
}

QString placementName(ui::StatusItem::Placement p)
{
    switch (p) {
    case ui::StatusItem::Placement::Tray:
        return QStringLiteral("tray");
    case ui::StatusItem::Placement::Strip:
        return QStringLiteral("strip");
    case ui::StatusItem::Placement::None:
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enum.
        break;
    }
    return QStringLiteral("none");
}

void reportPlacement(const ui::StatusItem& item)
{
    const auto rect = item.screenRect();
    // An item without a rectangle is reported as 0,0,0,0.
    const QRectF qt = rect ? ui::Screens::toQtGlobal(*rect) : QRectF();
    say(QStringLiteral("placed %1 wanted=%2 granted=%3 thickness=%4 qtrect=%5,%6,%7,%8")
            .arg(placementName(item.placement()))
            .arg(item.wantedWidth())
            .arg(item.grantedWidth())
            .arg(item.statusBar().thickness())
            .arg(qt.x())
            .arg(qt.y())
            .arg(qt.width())
            .arg(qt.height()));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Answered before any window or status item is made, so a query docks nothing.
    if (argc > 1 && QByteArray(argv[1]) == "--query") {
        auto tray = x11::makeSystemTray();
        say(QStringLiteral("tray=%1 compositor=%2")
                .arg(tray->hasManager() ? 1 : 0)
                .arg(x11::makeCompositor()->isActive() ? 1 : 0));
        return 0;
    }

    // Without a pipe the handlers are not installed, and the signals keep their default action of
    // ending the process.
    if (::pipe(g_signalPipe) == 0) {
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    QSocketNotifier quitter(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitter, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    ShieldWindow shield;
    IconWindow icon(shield);
    ui::StatusBar& bar = ui::StatusBar::system();
    auto item = bar.statusItem(ui::StatusItem::variableLength);
    // The same 24 as the icon window's own width; change both together.
    item->setContentWidth(24);
    // Both callbacks are set before the window is handed over, so changes that docking brings are
    // reported too.
    item->onDidMove = [&] { reportPlacement(*item); };
    item->onGrantedWidthChanged = [&](double granted) { say(QStringLiteral("granted %1").arg(granted)); };
    icon.setItem(item.get());
    item->setHostWindow(&icon);
    reportPlacement(*item);

    const int code = app.exec();
    // Detaches the icon while item and window both still exist; the "bye" after it marks an
    // orderly end, which a killed run does not print.
    item->setHostWindow(nullptr);
    say(QStringLiteral("bye"));
    return code;
}
