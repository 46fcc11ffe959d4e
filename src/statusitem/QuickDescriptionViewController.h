#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/foundation/Weak.h"
#include "statusitem/QuickDescriptionWindowController.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace platform::foundation {
class Timer;
}
namespace platform::ui {
class Button;
class TextField;
} // namespace platform::ui

namespace quillory {

class QLRSeparatorView;
class TextLabelView;
class TimerDisplayViewController;
class VibrantView;

// The container of the quick-description content: it keeps its layer's anchor at its
// centre (so the window's springs scale it about the middle) and gives the shadow view
// a soft shadow that follows its size.
class QuickDescriptionView : public platform::ui::View {
public:
    explicit QuickDescriptionView(const platform::graphics::Rect& frame = {});
    platform::ui::View* shadowView() const { return m_shadowView.get(); }
    void setShadowView(platform::ui::View* view) { m_shadowView = view; }
    void layout() override;

private:
    platform::foundation::WeakRef<platform::ui::View> m_shadowView;
};

// The content of the quick-description window: "Reminder created", the new timer's
// clock and remaining time, a field for an optional description and one button. Every
// key press in the field and every pointer movement over it counts as activity, which
// ends the window's automatic dismissal.
class QuickDescriptionViewController final : public platform::ui::ViewController, public QuickDescriptionContent {
public:
    static inline const QString nibName = QStringLiteral("QuickDescriptionViewController");
    static constexpr double width = 260;
    static constexpr double height = 180;
    static constexpr double radius = 4.0;

    QuickDescriptionViewController();
    ~QuickDescriptionViewController() override;

    platform::ui::View* timerDisplayView() const { return m_timerDisplayView.get(); }
    platform::ui::TextField* descriptionTextField() const { return m_descriptionTextField.get(); }
    platform::ui::Button* saveButton() const { return m_saveButton.get(); }
    QLRSeparatorView* topSeparatorView() const { return m_topSeparatorView.get(); }
    QLRSeparatorView* horizontalSeparatorView() const { return m_horizontalSeparatorView.get(); }
    platform::ui::View* titleBarView() const { return m_titleBarView.get(); }
    TextLabelView* titleLabel() const { return m_titleLabel.get(); }
    VibrantView* quickDescriptionView() const { return m_quickDescriptionView.get(); }
    platform::ui::View* shadowView() const { return m_shadowView.get(); }
    QuickDescriptionWindowController* quickDescriptionWindowController() const { return m_windowController; }
    TimerDisplayViewController* timerDisplayViewController() const { return m_timerDisplayViewController; }
    std::optional<QDateTime> date() const { return m_date; }
    bool isUpdatingDisplay() const { return m_updateTimer != nullptr; }

    void updateDate();
    void saveAction();
    void cancelReminder();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void mouseMoved(const platform::ui::MouseEvent& event) override;
    void controlTextDidChange(const platform::foundation::Notification& notification);

    // QuickDescriptionContent
    platform::ui::ViewController& viewController() override { return *this; }
    void setWindowController(QuickDescriptionWindowController* controller) override { m_windowController = controller; }
    void setDate(const std::optional<QDateTime>& date) override { m_date = date; }
    QString descriptionText() const override;
    void clearDescription() override;
    QString saveButtonTitle() const override;
    void setSaveButtonTitle(const QString& title) override;
    void focusDescriptionField() override;

private:
    void updateButtonTitle();

    platform::foundation::WeakRef<platform::ui::View> m_timerDisplayView;
    platform::foundation::WeakRef<platform::ui::TextField> m_descriptionTextField;
    platform::foundation::WeakRef<platform::ui::Button> m_saveButton;
    platform::foundation::WeakRef<QLRSeparatorView> m_topSeparatorView;
    platform::foundation::WeakRef<QLRSeparatorView> m_horizontalSeparatorView;
    platform::foundation::WeakRef<platform::ui::View> m_titleBarView;
    platform::foundation::WeakRef<TextLabelView> m_titleLabel;
    platform::foundation::WeakRef<VibrantView> m_quickDescriptionView;
    platform::foundation::WeakRef<platform::ui::View> m_shadowView;
    QuickDescriptionWindowController* m_windowController = nullptr;
    std::optional<QDateTime> m_date;
    TimerDisplayViewController* m_timerDisplayViewController = nullptr;
    std::unique_ptr<platform::foundation::Timer> m_updateTimer;
    platform::foundation::ObserverToken m_textDidChange;
};

// The content of a new quick-description window.
std::unique_ptr<QuickDescriptionWindowController> makeQuickDescriptionWindowController();

} // namespace quillory
