// The product's status item (StatusItemViewManager with its icon view) docked in the
// tray, and its full-screen drag panel (PanelViewController) in a shielding window,
// tied together the way the gesture coordinator does: a press arms a 0.3 s timer, the
// timer or the first drag past the icon's threshold shows the panel, every drag goes
// to the panel and the release ends the gesture. Reports on stdout, one line a fact:
//
//   placed <tray|strip> granted=<w> qtrect=<x>,<y>,<w>,<h>
//   panel shown window=<id>
//   drag <x> <y> now=<ms since the epoch>      (Qt's global pixels)
//   outcome date=<ms|none> cancel=<0|1>
//   log <line>                                  the program's own trace log
//
// Run until SIGTERM.
#include "core/DefaultsManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Defaults.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Window.h"
#include "statusitem/PanelViewController.h"
#include "statusitem/QuilloryStatusItemView.h"
#include "statusitem/StatusItemViewManager.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace platform;
using quillory::PanelViewController;

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The drag panel's window: borderless, yet it takes the keys of the gesture.
class DragPanelWindow final : public ui::Panel {
public:
    using ui::Panel::Panel;
    bool canBecomeKeyWindow() const override { return true; }
};

class GestureHost final : public quillory::QuilloryStatusItemViewDelegate {
public:
    GestureHost(quillory::QuilloryStatusItemView& icon, ui::Window& panelWindow, PanelViewController& panel)
        : m_icon(icon)
        , m_panelWindow(panelWindow)
        , m_panel(panel)
    {
    }

    void didMouseDown(const ui::MouseEvent& event) override
    {
        m_started = false;
        m_pressTimer = foundation::Timer::singleShot(0.3, [this](foundation::Timer&) { start(); });
        m_panel.didMouseDown(event);
    }

    void didMouseDragged(const ui::MouseEvent& event) override
    {
        if (m_pressTimer && m_pressTimer->isValid()) {
            m_pressTimer->invalidate();
            start();
        }
        const QPointF qt = ui::Screens::toQtGlobal(ui::Pointer::current().location());
        say(QStringLiteral("drag %1 %2 now=%3")
                .arg(qRound(qt.x()))
                .arg(qRound(qt.y()))
                .arg(foundation::Clock::current().now().toMSecsSinceEpoch()));
        m_panel.didMouseDragged(event);
    }

    void didMouseUp(const ui::MouseEvent& event) override
    {
        if (m_pressTimer && m_pressTimer->isValid()) {
            m_pressTimer->invalidate();
            say(QStringLiteral("click"));
            return;
        }
        if (!m_started)
            return;
        m_panel.didMouseUp(event, [this] {
            const auto date = m_panel.deliveryDate();
            say(QStringLiteral("outcome date=%1 cancel=%2")
                    .arg(date ? QString::number(date->toMSecsSinceEpoch()) : QStringLiteral("none"))
                    .arg(m_panel.cancelTimer() ? 1 : 0));
            m_panelWindow.orderOut();
        });
    }

private:
    void start()
    {
        if (m_started)
            return;
        m_started = true;
        // Fits the window to the main screen before it shows.
        m_panel.statusItemRectInWindow();
        m_panelWindow.orderFront();
        m_panel.showWindowAndStartDrag();
        say(QStringLiteral("panel shown window=%1").arg(m_panelWindow.nativeWindowId()));
    }

    quillory::QuilloryStatusItemView& m_icon;
    ui::Window& m_panelWindow;
    PanelViewController& m_panel;
    std::unique_ptr<foundation::Timer> m_pressTimer;
    bool m_started = false;
};

QString placementName(ui::StatusItem::Placement p)
{
    switch (p) {
    case ui::StatusItem::Placement::Tray:
        return QStringLiteral("tray");
    case ui::StatusItem::Placement::Strip:
        return QStringLiteral("strip");
    case ui::StatusItem::Placement::None:
        break;
    }
    return QStringLiteral("none");
}

void reportPlacement(const ui::StatusItem& item)
{
    const auto rect = item.screenRect();
    const QRectF qt = rect ? ui::Screens::toQtGlobal(*rect) : QRectF();
    say(QStringLiteral("placed %1 wanted=%2 granted=%3 qtrect=%4,%5,%6,%7")
            .arg(placementName(item.placement()))
            .arg(item.wantedWidth())
            .arg(item.grantedWidth())
            .arg(qt.x())
            .arg(qt.y())
            .arg(qt.width())
            .arg(qt.height()));
}

int g_signalPipe[2];

void onSignal(int)
{
    const char c = 1;
    (void)!::write(g_signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (::pipe(g_signalPipe) == 0) {
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    QSocketNotifier quitter(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitter, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    // The trace log is the user's setting; here it is on, and shown on stdout.
    foundation::SystemLog::setSink([](const QString& line) { say(QStringLiteral("log ") + line); });
    foundation::Defaults::standard().setBool(quillory::DefaultsManager::enableLogging(), true);

    // The drag panel, as the coordinator configures it.
    const auto screens = ui::Screens::list();
    const graphics::Rect screen = screens.empty() ? graphics::Rect(0, 0, 1920, 1080) : screens.front().frame;
    DragPanelWindow panelWindow(screen, ui::WindowStyle::borderless | ui::WindowStyle::nonactivatingPanel);
    panelWindow.setIdentifier(QStringLiteral("QLRPanelWindow"));
    panelWindow.setBackgroundColor(graphics::Color::clear());
    panelWindow.setLevel(ui::WindowLevel::shielding);
    panelWindow.setOpaque(false);
    panelWindow.setIgnoresMouseEvents(true);

    // The status item and its views.
    auto manager = std::make_unique<quillory::StatusItemViewManager>();
    quillory::QuilloryStatusItemView& icon = manager->statusItemView();
    ui::Window itemWindow(manager->frame(), ui::WindowStyle::borderless);
    itemWindow.setIdentifier(QStringLiteral("StatusItemWindow"));
    itemWindow.setBackgroundColor(graphics::Color::clear());
    itemWindow.setOpaque(false);
    itemWindow.setContentView(std::move(manager));

    auto panelController = std::make_unique<PanelViewController>(icon);
    PanelViewController& panel = *panelController;
    panelWindow.setContentViewController(std::move(panelController));

    GestureHost host(icon, panelWindow, panel);
    icon.setDelegate(&host);

    ui::StatusBar& bar = ui::StatusBar::system();
    auto item = bar.statusItem(ui::StatusItem::variableLength);
    icon.setStatusItem(item.get());
    item->onDidMove = [&] { reportPlacement(*item); };
    item->onGrantedWidthChanged = [&](double granted) { say(QStringLiteral("granted %1").arg(granted)); };
    item->setWindow(&itemWindow);
    reportPlacement(*item);

    const int code = app.exec();
    icon.setDelegate(nullptr);
    item->setWindow(nullptr);
    say(QStringLiteral("bye"));
    return code;
}
