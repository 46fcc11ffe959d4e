#pragma once

#include "platform/ui/ViewController.h"
#include "platform/foundation/Weak.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillory {

class ClockView;
class TextLabelView;

// One due date three ways: a clock turned to it, the remaining time and "at <time>".
// It keeps no timer: its users set `date` (again) and it refreshes at once.
class TimerDisplayViewController : public platform::ui::ViewController {
public:
    static inline const QString nibName = QStringLiteral("TimerDisplayViewController");
    // The view's size as built.
    static constexpr double width = 210;
    static constexpr double height = 60;

    TimerDisplayViewController();

    TextLabelView* timerLabel() const { return m_timerLabel.get(); }
    TextLabelView* absoluteTimeLabel() const { return m_absoluteTimeLabel.get(); }
    ClockView* clockView() const { return m_clockView.get(); }

    std::optional<QDateTime> date() const { return m_date; }
    // Every assignment refreshes, also of the same date or of none.
    virtual void setDate(const std::optional<QDateTime>& date);
    bool swapEmphasis() const { return m_swapEmphasis; }
    virtual void setSwapEmphasis(bool swap);

    void loadView() override;
    void viewDidLoad() override;

    void updateDisplay();
    void updateEmphasis();

private:
    platform::foundation::WeakRef<TextLabelView> m_timerLabel;
    platform::foundation::WeakRef<TextLabelView> m_absoluteTimeLabel;
    platform::foundation::WeakRef<ClockView> m_clockView;
    std::optional<QDateTime> m_date;
    bool m_swapEmphasis = false;
};

} // namespace quillory
