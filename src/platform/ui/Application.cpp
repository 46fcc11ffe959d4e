/*
 * Runs the Qt event loop for the program and tells a delegate about launch, activation and
 * termination. It also hides and restores windows, and checks whether the window manager granted a
 * request for the keyboard. Windows report their creation, ordering out, destruction and key
 * changes through the calls that take a WindowToken, and those keep the lists and pointers held
 * here from going stale. A termination signal travels through a socket pair into the loop, so the
 * delegate is called from ordinary code and not from a signal handler.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::ui {

namespace {

// The handler writes to the first end and run() listens on the second. -1 means not made yet; the
// pair stays open, so a later run() uses it again.
int g_signalPipe[2] = {-1, -1};

// A signal can interrupt any code, even an allocation, so the handler does nothing but write(),
// which POSIX allows there.
void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}

const MouseEvent& blankEvent()
{
    static const MouseEvent blank;
    return blank;
}

// Compares addresses without dereferencing, so it can be asked about a window that is already
// destroyed.
bool isLive(Window* window)
{
    const auto all = Window::allWindows();
    return std::find(all.begin(), all.end(), window) != all.end();
}

} // namespace

Application& Application::shared()
{
    static Application* application = new Application();
    return *application;
}

int Application::run()
{
    // Cleared at the start so that a second run() notifies the delegate again.
    m_terminateNotified = false;
    auto* qtApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Local to this call, so listening stops when run() returns.
    std::unique_ptr<QSocketNotifier> notifier;
    if (qtApp) {
        // SIGTERM and SIGINT end the loop the ordinary way, so will-terminate runs.
        if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
            struct sigaction action = {};
            action.sa_handler = onTerminationSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(SIGTERM, &action, nullptr);
            ::sigaction(SIGINT, &action, nullptr);
        }
        if (g_signalPipe[1] >= 0) {
            notifier = std::make_unique<QSocketNotifier>(g_signalPipe[1], QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, qtApp, [this] {
                char byte;
                // Takes one byte for each activation; if a second signal left another, the
                // notifier fires again.
                [[maybe_unused]] const auto n = ::read(g_signalPipe[1], &byte, 1);
                terminate(0);
            });
        }
        QObject::connect(qtApp, &QGuiApplication::commitDataRequest, qtApp, [this](QSessionManager&) { notifyWillTerminate(); });
        QObject::connect(qtApp, &QCoreApplication::aboutToQuit, qtApp, [this] { notifyWillTerminate(); });
    }
    if (m_delegate)
        m_delegate->applicationDidFinishLaunching();
    const int status = QCoreApplication::exec();
    notifyWillTerminate();
    // A loop that ended with 0 yields the status last given to terminate(); any other loop status
    // wins.
    return status != 0 ? status : m_exitStatus;
}

void Application::terminate(int status)
{
    m_exitStatus = status;
    QCoreApplication::exit(status);
}

// Reached from a session's end, from aboutToQuit and from the end of run(), often more than once
// for one exit. The flag is set before the delegate is called, so a call made from inside the
// delegate returns at once.
void Application::notifyWillTerminate()
{
    if (m_terminateNotified)
        return;
    m_terminateNotified = true;
    if (m_delegate)
        m_delegate->applicationWillTerminate();
}

void Application::activateIgnoringOtherApps()
{
    // Without a key window, the first visible window that can become key is used; if there is
    // none, the request is dropped.
    Window* target = Window::keyWindow();
    if (!target) {
        const auto all = Window::allWindows();
        const auto found = std::find_if(all.begin(), all.end(),
                                        [](Window* w) { return w->isVisible() && w->canBecomeKeyWindow(); });
        target = found != all.end() ? *found : nullptr;
    }
    if (!target)
        return;
    // Qt's request carries the time of the last input, so the window manager can tell a
    // user's request from a stolen focus.
    target->makeKeyAndOrderFront();
    // A check left from an earlier request would otherwise report on the wrong window.
    dropActivationCheck();
    // Refused is the keyboard staying with another program; while one of our windows,
    // menus or alerts has it, the application is active whichever window that is.
    if (QGuiApplication::focusWindow())
        return;
    // The window manager says yes only by giving us the keyboard; no answer in time is a no.
    m_activating = target;
    m_activationCheck = foundation::ScheduledTask::after(activationBound, [this] {
        m_activationCheck.clear();
        checkActivation();
    });
}

void Application::checkActivation()
{
    Window* window = m_activating.get();
    m_activating.reset();
    // Silent if the window went or was hidden meanwhile, or if one of our windows has the keyboard
    // after all.
    if (!window || !window->isVisible() || QGuiApplication::focusWindow())
        return;
    QString name = window->title();
    if (name.isEmpty())
        name = window->identifier();
    if (name.isEmpty())
        name = QStringLiteral("untitled");
    foundation::SystemLog::write(QStringLiteral("window: the desktop refused to activate “%1”").arg(name));
}

void Application::dropActivationCheck()
{
    m_activationCheck.cancel();
    m_activating.reset();
}

void Application::focusMoved(QWindow* focus)
{
    // A null focus means the keyboard left our windows, which settles nothing, so the check goes
    // on waiting.
    if (focus && m_activationCheck.isScheduled())
        dropActivationCheck();
}

void Application::hide()
{
    // A second call would find the windows already out and replace the list with an empty one,
    // leaving unhide() nothing to restore.
    if (m_hidden)
        return;
    m_hidden = true;
    m_hiddenWindows.clear();
    for (Window* w : Window::allWindows()) {
        if (!w->isVisible() || std::find(m_excluded.begin(), m_excluded.end(), w) != m_excluded.end())
            continue;
        m_hiddenWindows.push_back(w);
        w->orderOut();
    }
}

void Application::unhide()
{
    if (!m_hidden)
        return;
    m_hidden = false;
    // The list is moved out first because windowDestroyed() erases from the member, which would
    // upset this loop if a window went during it. The local copy is not updated, hence the test
    // below.
    const auto windows = std::move(m_hiddenWindows);
    m_hiddenWindows.clear();
    for (Window* w : windows) {
        if (isLive(w)) // a window may go while hidden
            w->orderFront();
    }
}

void Application::setExcludedFromHide(Window& window, bool excluded)
{
    // Erasing first keeps a window from being listed twice and also serves the call that takes it
    // off.
    std::erase(m_excluded, &window);
    if (excluded)
        m_excluded.push_back(&window);
}

void Application::setUserInterfaceLayoutDirection(LayoutDirection direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    LayoutEngine::structureChanged();
    for (Window* w : Window::allWindows()) {
        if (View* content = w->contentView())
            content->setNeedsLayout();
    }
}

void Application::windowCreated(WindowToken)
{
    // Once there is a Qt application to hear it from.
    if (m_watchingFocus)
        return;
    // Windows can be created before the Qt application; each new one tries again until the
    // connection is made, once.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    m_watchingFocus = true;
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [this](QWindow* focus) {
        focusMoved(focus);
        Window::focusMovedTo(focus);
    });
}

void Application::windowOrderedOut(WindowToken, Window* window)
{
    // A window taken off the screen on purpose was not refused the keyboard, so no refusal should
    // be logged.
    if (m_activating == window)
        dropActivationCheck();
}

void Application::windowDestroyed(WindowToken, Window* window)
{
    // Its handle reads empty already: a pending check is for a window that went.
    if (m_activationCheck.isScheduled() && !m_activating)
        dropActivationCheck();
    std::erase(m_hiddenWindows, window);
    std::erase(m_excluded, window);
    // A window that goes while handling an event takes that event with it.
    if (m_currentEvent == &window->currentMouseEvent())
        m_currentEvent = nullptr;
}

const MouseEvent& Application::currentEvent() const
{
    return m_currentEvent ? *m_currentEvent : blankEvent();
}

void Application::windowActivationChanged(WindowToken, Window* keyWindow)
{
    // Moving the key state from one of our windows to another leaves this true, so the delegate
    // hears only of the change between some key window and none.
    const bool active = keyWindow != nullptr;
    if (active == m_active)
        return;
    m_active = active;
    if (!m_delegate)
        return;
    if (active)
        m_delegate->applicationDidBecomeActive();
    else
        m_delegate->applicationDidResignActive();
}

} // namespace platform::ui
