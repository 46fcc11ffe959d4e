#pragma once

#include "platform/foundation/Weak.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace platform::foundation {
class Timer;
}

namespace quillory {

class MenubarCountdownController;

// Where the countdown gets the date it counts down to.
class MenubarCountdownDataSource {
public:
    virtual ~MenubarCountdownDataSource();
    virtual std::optional<QDateTime> dateForMenubarCountdownController(MenubarCountdownController& controller) = 0;
};

// What the countdown reports; the calls that take only the controller may be left out.
class MenubarCountdownDelegate {
public:
    virtual ~MenubarCountdownDelegate();
    virtual void menubarCountdownControllerWillStart(MenubarCountdownController&) {}
    virtual void menubarCountdownControllerDidStart(MenubarCountdownController&) {}
    virtual void menubarCountdownControllerDidUpdateWithString(MenubarCountdownController& controller,
                                                               const QString& text) = 0;
    virtual void menubarCountdownControllerWillStop(MenubarCountdownController&) {}
    virtual void menubarCountdownControllerDidStop(MenubarCountdownController&) {}
    virtual void menubarCountdownControllerDateDidGoPast(MenubarCountdownController&) {}
};

// The countdown text in the menu bar: once a second the time left until the data
// source's date, in the compact "1h 30m" style. When the date passes the delegate hears
// it once, so the store can offer the next one; without a date the countdown stops and
// nothing wakes until it is asked to start again. The data source and the delegate
// must outlive the controller (their owner owns it). Main thread only.
class MenubarCountdownController : public platform::foundation::Weakable {
public:
    MenubarCountdownController();
    virtual ~MenubarCountdownController();
    MenubarCountdownController(const MenubarCountdownController&) = delete;
    MenubarCountdownController& operator=(const MenubarCountdownController&) = delete;

    MenubarCountdownDelegate* delegate() const { return m_delegate; }
    void setDelegate(MenubarCountdownDelegate* delegate) { m_delegate = delegate; }
    MenubarCountdownDataSource* dataSource() const { return m_dataSource; }
    // Looks for a date to count down to at once.
    void setDataSource(MenubarCountdownDataSource* dataSource);
    std::optional<QDateTime> date() const { return m_date; }
    // While false, ticks keep counting toward the date already known.
    bool fetchDataFromDataSource() const { return m_fetchDataFromDataSource; }
    void setFetchDataFromDataSource(bool fetch) { m_fetchDataFromDataSource = fetch; }
    bool alreadyAskedForNewData() const { return m_alreadyAskedForNewData; }
    const platform::foundation::Timer* countdownTimer() const { return m_countdownTimer.get(); }

    // Starts, on a later turn, when the data source has a date after now.
    virtual void checkToStartCountdown();
    // Stops the ticks and tells nobody.
    virtual void destroy();

    void startCountdownTimer();
    void updateCountdown();
    void stopCountdownTimer();

private:
    MenubarCountdownDelegate* m_delegate = nullptr;
    MenubarCountdownDataSource* m_dataSource = nullptr;
    std::optional<QDateTime> m_date;
    bool m_fetchDataFromDataSource = true;
    bool m_alreadyAskedForNewData = false;
    std::unique_ptr<platform::foundation::Timer> m_countdownTimer;
};

} // namespace quillory
