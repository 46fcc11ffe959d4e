/*
 * Shows one due date as an analog clock, a remaining time and an absolute time. loadView builds
 * the view tree, which owns the three subviews; the controller keeps only weak references to them.
 * setDate and setSwapEmphasis each store their value and then push it into whichever of those
 * subviews exist. Nothing here runs periodically, so the remaining time is only as fresh as the
 * last updateDisplay call.
 */
#include "statusitem/TimerDisplayViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Localized.h"
#include "statusitem/StatusItemLog.h"
#include "statusitem/TextLabelView.h"
#include "toolkit/ClockView.h"
#include "toolkit/QLRFont.h"
#include "toolkit/TimeFormatter.h"

namespace quillory {

using namespace platform::graphics;

TimerDisplayViewController::TimerDisplayViewController() = default;

// What the nib of this display holds: the clock at the left, the remaining time above
// the due time at its right.
void TimerDisplayViewController::loadView()
{
    auto root = std::make_unique<platform::ui::View>(Rect(0, 0, width, height));
    root->setIdentifier(nibName);
    auto& clock = root->addSubview(std::make_unique<ClockView>(Rect(10, 10, 40, 40)));
    // Both labels span x 58 to 204 in the 210 wide view (210 - 64 = 146), which leaves 6 at the
    // right. The colours given to them match updateEmphasis with the flag off, so change the two
    // places together.
    auto& timer = root->addSubview(std::make_unique<TextLabelView>(Rect(58, 31, width - 64, 20)));
    timer.setFont(QLRFont::fontOfSize(15, QLRFontWeight::QLRFontWeightMedium));
    timer.setTextColor(Color::system(SystemColor::Label));
    timer.setIdentifier(QStringLiteral("timerLabel"));
    auto& absolute = root->addSubview(std::make_unique<TextLabelView>(Rect(58, 11, width - 64, 18)));
    absolute.setFont(QLRFont::fontOfSize(13, QLRFontWeight::QLRFontWeightRegular));
    absolute.setTextColor(Color::system(SystemColor::SecondaryLabel));
    absolute.setIdentifier(QStringLiteral("absoluteTimeLabel"));
    // Taken before root is moved away; the references stay good because the subviews themselves do
    // not move.
    m_clockView = &clock;
    m_timerLabel = &timer;
    m_absoluteTimeLabel = &absolute;
    setView(std::move(root));
}

void TimerDisplayViewController::viewDidLoad()
{
    logCall("TimerDisplayViewController", QStringLiteral("viewDidLoad()"));
    ViewController::viewDidLoad();
    if (auto* clock = clockView())
        clock->setClockBackgroundColor(Color::rgb(0.23, 0.23, 0.26, 1.0).withAlpha(0.775));
}

void TimerDisplayViewController::setDate(const std::optional<QDateTime>& date)
{
    // Before loadView the references are null, so a call then only stores the date.
    m_date = date;
    updateDisplay();
}

void TimerDisplayViewController::setSwapEmphasis(bool swap)
{
    m_swapEmphasis = swap;
    updateEmphasis();
}

void TimerDisplayViewController::updateDisplay()
{
    if (auto* clock = clockView())
        clock->setAnalogClockTime(m_date);
    if (auto* label = timerLabel()) {
        // The time comes from the shared clock object, not straight from the system.
        const QDateTime now = platform::foundation::Clock::current().now();
        // Without a date this label is emptied, so no old countdown stays behind.
        label->setStringValue(m_date ? TimeFormatter::remainingTimeString(now, *m_date, 3) : QString());
    }
    if (auto* label = absoluteTimeLabel()) {
        const QString format = platform::foundation::localized("at %@", "at {absolute time}");
        label->setStringValue(platform::foundation::formatLocalized(format, {TimeFormatter::absoluteTimeString(m_date)}));
    }
}

void TimerDisplayViewController::updateEmphasis()
{
    const Color primary = Color::system(SystemColor::Label);
    const Color secondary = Color::system(SystemColor::SecondaryLabel);
    if (auto* label = timerLabel())
        label->setTextColor(m_swapEmphasis ? secondary : primary);
    if (auto* label = absoluteTimeLabel())
        label->setTextColor(m_swapEmphasis ? primary : secondary);
}

} // namespace quillory
