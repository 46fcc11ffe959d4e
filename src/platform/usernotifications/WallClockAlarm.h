#pragma once

#include "platform/foundation/Clock.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform::usernotifications {

// One alarm at a wall-clock instant. Arming again replaces it. Besides firing, it tells
// when the wall clock may have jumped (set, resumed from sleep), so the owner re-checks.
class WallClockAlarm {
public:
    using Callback = std::function<void()>;
    virtual ~WallClockAlarm() = default;

    virtual void arm(const QDateTime& at) = 0;
    virtual void disarm() = 0;
    virtual bool isArmed() const = 0;

    void setHandlers(Callback fired, Callback clockChanged)
    {
        m_fired = std::move(fired);
        m_clockChanged = std::move(clockChanged);
    }

protected:
    void fired()
    {
        if (m_fired)
            m_fired();
    }
    void clockChanged()
    {
        if (m_clockChanged)
            m_clockChanged();
    }

private:
    Callback m_fired;
    Callback m_clockChanged;
};

// On the current Clock: what tests step. A jump of the wall clock is announced by the
// test with simulateClockChange().
class ClockAlarm final : public WallClockAlarm {
public:
    ClockAlarm() = default;
    ~ClockAlarm() override;

    void arm(const QDateTime& at) override;
    void disarm() override;
    bool isArmed() const override { return m_task.isScheduled(); }
    void simulateClockChange() { clockChanged(); }

private:
    foundation::ScheduledTask m_task;
};

// The system's: a CLOCK_REALTIME timerfd armed at the absolute instant, so a suspend
// or a changed clock never delays it; cancel-on-set reports clock changes, and logind's
// PrepareForSleep(false) the resume.
class SystemWallClockAlarm final : public QObject, public WallClockAlarm {
    Q_OBJECT
public:
    SystemWallClockAlarm();
    ~SystemWallClockAlarm() override;

    // False when the timerfd could not be made (the alarm then falls back to the Clock).
    bool isWallClockBacked() const { return m_fd >= 0; }

    void arm(const QDateTime& at) override;
    void disarm() override;
    bool isArmed() const override { return m_armed; }

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);

private:
    void onReadable();
    void rearm();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    bool m_armed = false;
    QDateTime m_at;
    ClockAlarm m_fallback;
};

} // namespace platform::usernotifications
