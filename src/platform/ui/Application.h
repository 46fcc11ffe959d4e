#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Weak.h"
#include "platform/ui/Events.h"
#include "platform/ui/View.h"

#include <memory>

class QWindow;

namespace platform::ui {

class Window;

// The application's delegate, built in code.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() {}
    // Also on quit, SIGTERM, SIGINT and the end of the session.
    virtual void applicationWillTerminate() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationDidResignActive() {}
};

// The one application object: runs the loop, tracks whether one of our windows is
// active, hides and unhides our windows, and holds the app-wide layout direction.
class Application {
public:
    static Application& shared();

    void setDelegate(ApplicationDelegate* delegate) { m_delegate = delegate; }
    ApplicationDelegate* delegate() const { return m_delegate; }

    // Tells the delegate it finished launching, runs the event loop until terminate(),
    // tells it the application will terminate, and returns the exit status.
    int run();
    // Ends the loop; will-terminate is sent once, from run().
    void terminate(int status = 0);
    // Sends will-terminate now if it was not sent yet (signals, session end).
    void notifyWillTerminate();

    bool isActive() const { return m_active; }
    // Asks the window manager to activate our key or frontmost window; it may refuse.
    // A refusal (no window of ours has the keyboard within `activationBound` seconds) is
    // logged once, naming the window; closing or destroying the window first drops the check.
    void activateIgnoringOtherApps();
    static constexpr double activationBound = 1.0;
    // Orders out every visible window but those that opt out (the status item), and
    // brings them back.
    void hide();
    void unhide();
    bool isHidden() const { return m_hidden; }
    void setExcludedFromHide(Window& window, bool excluded);

    LayoutDirection userInterfaceLayoutDirection() const { return m_direction; }
    void setUserInterfaceLayoutDirection(LayoutDirection direction);

    // The mouse event being handled, or a blank one.
    const MouseEvent& currentEvent() const;

    // For windows: key state changes that make the application active or inactive.
    struct WindowToken {
    private:
        friend class Window;
        WindowToken() = default;
    };
    void windowActivationChanged(WindowToken, Window* keyWindow);
    void setCurrentEvent(WindowToken, const MouseEvent* event) { m_currentEvent = event; }
    void windowCreated(WindowToken);
    void windowDestroyed(WindowToken, Window* window);
    void windowOrderedOut(WindowToken, Window* window);

private:
    Application() = default;
    void focusMoved(QWindow* focus);
    void checkActivation();
    void dropActivationCheck();

    ApplicationDelegate* m_delegate = nullptr;
    const MouseEvent* m_currentEvent = nullptr;
    std::vector<Window*> m_hiddenWindows;
    std::vector<Window*> m_excluded;
    LayoutDirection m_direction = LayoutDirection::LeftToRight;
    bool m_active = false;
    bool m_hidden = false;
    bool m_terminateNotified = false;
    bool m_watchingFocus = false;
    int m_exitStatus = 0;
    foundation::WeakRef<Window> m_activating;
    foundation::ScheduledTask m_activationCheck;
};

} // namespace platform::ui
