#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "platform/foundation/Weak.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform::foundation {
class Timer;
}
namespace platform::layers {
class Animation;
}
namespace platform::ui {
class View;
class ViewController;
class Window;
} // namespace platform::ui

namespace quillory {

class QuickDescriptionWindowController;

// The outcome of the window: a description for the new timer, a cancelled timer, or a
// dismissal.
class QuickDescriptionWindowControllerDelegate {
public:
    virtual ~QuickDescriptionWindowControllerDelegate() = default;
    virtual void quickDescriptionDidSaveDescription(QuickDescriptionWindowController& sender, const QString& text) = 0;
    virtual void quickDescriptionDidCancelReminder(QuickDescriptionWindowController& sender) = 0;
    virtual void quickDescriptionWillDismiss(QuickDescriptionWindowController& sender) = 0;
    virtual void quickDescriptionDidDismiss(QuickDescriptionWindowController& sender) { (void)sender; }
    virtual void quickDescriptionDidShowActivity(QuickDescriptionWindowController& sender) { (void)sender; }
};

// What the window needs of its content (the description field, the button and the
// timer display). The content reports activity, the button and the cancel back to
// the window controller.
class QuickDescriptionContent {
public:
    virtual ~QuickDescriptionContent() = default;
    virtual platform::ui::ViewController& viewController() = 0;
    virtual void setWindowController(QuickDescriptionWindowController* controller) = 0;
    virtual void setDate(const std::optional<QDateTime>& date) = 0;
    virtual QString descriptionText() const = 0;
    virtual void clearDescription() = 0;
    virtual QString saveButtonTitle() const = 0;
    // Only the characters change; the title's colour and font stay.
    virtual void setSaveButtonTitle(const QString& title) = 0;
    // Typing goes to the description field once the window is key.
    virtual void focusDescriptionField() {}
};

// The small window under the status item that asks for the new timer's description.
// It pops in with a spring, counts six seconds down in its button's title unless the
// user shows activity, and pops out again. Every dismissal ends the count-down.
class QuickDescriptionWindowController : public platform::foundation::Weakable {
public:
    static inline const QString windowNibName = QStringLiteral("QuickDescriptionWindowController");
    static inline const QString accessibilityIdentifier = QStringLiteral("QuickDescriptionWindow");
    static constexpr double springBounciness = 8.0;
    static constexpr double springSpeed = 16.0;
    static inline const QString kLayerPopIn = QStringLiteral("kLayerPopIn");
    static inline const QString kLayerPopOut = QStringLiteral("kLayerPopOut");

    explicit QuickDescriptionWindowController(std::unique_ptr<QuickDescriptionContent> content);
    ~QuickDescriptionWindowController();
    QuickDescriptionWindowController(const QuickDescriptionWindowController&) = delete;
    QuickDescriptionWindowController& operator=(const QuickDescriptionWindowController&) = delete;

    QuickDescriptionWindowControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QuickDescriptionWindowControllerDelegate* delegate) { m_delegate = delegate; }
    std::optional<QDateTime> date() const { return m_date; }
    void setDate(const std::optional<QDateTime>& date) { m_date = date; }
    double quickDescriptionTimeInterval() const { return m_interval; }
    void setQuickDescriptionTimeInterval(double seconds) { m_interval = seconds; }

    platform::ui::Window& window() const { return *m_window; }
    QuickDescriptionContent& content() const { return *m_content; }

    // Hangs the window centred below `rect` (in `view`'s coordinates), pops it in and
    // makes it key. The window always hangs below, whatever edge is asked for.
    void showRelativeToRect(const platform::graphics::Rect& rect, platform::ui::View& view);
    void presentWindow(std::function<void()> completion);
    void dismissWindow(std::function<void()> completion);

    // From the content.
    void quickDescriptionDidSaveDescription(const QString& text);
    void quickDescriptionDidCancelReminder();
    // Leaving the window: a text that is not blank is kept, then the window goes.
    void quickDescriptionDidDismiss();
    void quickDescriptionDidShowActivity();

    void automaticDismissCountdownUpdateAction();

    bool isCountingDown() const { return m_tick != nullptr; }
    bool isDismissing() const { return m_dismissing; }
    bool isClosed() const { return m_closed; }
    std::optional<QDateTime> countdownDate() const { return m_countdownDate; }

private:
    void place();
    void startCountdown();
    void stopCountdown();
    void springScale(double target, std::optional<double> from, const QString& key,
                     std::function<void(platform::layers::Animation&, bool)> completion);
    void reachedTarget(platform::layers::Animation& animation);
    void popOut(std::function<void()> completion);
    QString titleWithoutSuffix() const;

    std::unique_ptr<QuickDescriptionContent> m_content;
    std::unique_ptr<platform::ui::Window> m_window;
    QuickDescriptionWindowControllerDelegate* m_delegate = nullptr;
    std::optional<QDateTime> m_date;
    double m_interval = 6.0;
    std::optional<platform::graphics::Rect> m_positioningRect;
    platform::foundation::WeakRef<platform::ui::View> m_positioningView;
    std::unique_ptr<platform::foundation::Timer> m_tick;
    std::optional<QDateTime> m_countdownDate;
    std::function<void()> m_popOutCompletion;
    platform::foundation::ObserverToken m_resignKeyToken;
    platform::foundation::ObserverToken m_resizeToken;
    bool m_poppingIn = false;
    bool m_activitySeen = false;
    bool m_dismissing = false;
    bool m_closed = false;
};

} // namespace quillory
