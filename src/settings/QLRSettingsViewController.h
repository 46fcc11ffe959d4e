#pragma once

#include "core/QuillorySettings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackView.h"
#include "toolkit/FlatButtons.h"
#include "toolkit/QLRCheckBoxButton.h"
#include "toolkit/ToolkitViews.h"

#include <functional>
#include <memory>

namespace platform::foundation {
class Defaults;
}

namespace quillory {

class FeedbackViewController;

// The content of the settings window: the icon beside the name and version, the
// "Preferences" heading over three check boxes, and the dark band of contact links. Its
// look is fixed and light, whatever the desktop's theme.
class QLRSettingsViewController : public QLRViewController {
public:
    // What the view reads and changes; each left empty takes the program's own.
    struct Environment {
        platform::foundation::Defaults* defaults = nullptr;
        QuillorySettings* settings = nullptr;
        std::function<bool(const QString& identifier, bool on)> setLoginItemEnabled;
    };

    QLRSettingsViewController();
    explicit QLRSettingsViewController(Environment environment);
    ~QLRSettingsViewController() override;

    void viewDidLoad() override;

    platform::ui::ImageView* appIcon() const { return m_appIcon; }
    platform::ui::Label& appNameLabel() const { return *m_appNameLabel; }
    platform::ui::Label& versionNumberLabel() const { return *m_versionNumberLabel; }
    platform::ui::Label& preferencesLabel() const { return *m_preferencesLabel; }
    QLRCheckBoxButton& openAtLoginCheckBox() const { return *m_openAtLoginCheckBox; }
    QLRCheckBoxButton& syncWithRemindersLabelCheckBox() const { return *m_syncWithRemindersLabelCheckBox; }
    QLRCheckBoxButton& countdownInMenuBarCheckBox() const { return *m_countdownInMenuBarCheckBox; }
    platform::ui::View& bottomView() const { return *m_bottomView; }
    QLRAttributedCellWithHighlightButton& websiteButton() const { return *m_websiteButton; }
    QLRAttributedCellWithHighlightButton& twitterButton() const { return *m_twitterButton; }
    QLRAttributedCellWithHighlightButton& emailButton() const { return *m_emailButton; }
    platform::ui::StackView& topStackView() const { return *m_topStackView; }
    platform::ui::StackView& settingsStackView() const { return *m_settingsStackView; }
    platform::ui::StackView& bottomLinksStackView() const { return *m_bottomLinksStackView; }
    // The 15 points between the check boxes and the band: a page placed between them
    // replaces this constraint with its own.
    const platform::ui::ConstraintRef& settingsToBottomViewConstraint() const { return m_settingsToBottom; }
    // The feedback page, a child controller between the check boxes and the band, 15
    // points from each.
    FeedbackViewController& feedbackViewController() const { return *m_feedbackViewController; }

    // Actions; the check-box ones ignore a sender that is not a check box.
    void toggleOpenAtLogin(platform::ui::Button& sender);
    void toggleRemindersSync(platform::ui::Button& sender);
    void toggleCountdownInMenuBar(platform::ui::Button& sender);
    void visitWebsite(platform::ui::Button& sender);
    void followOnTwitter(platform::ui::Button& sender);
    void email(platform::ui::Button& sender);
    void visitSupportPage(platform::ui::Button& sender);

    // The store's answers to a switch.
    void updateRemindersSyncCheckBoxPermissionDenied();
    void updateRemindersSyncCheckBoxUserDidAuthorize();
    void showRemindersPermissionAlert();

    // Runs `fn` on a later turn of the main queue, once no store answer is being handled:
    // the permission alert runs a nested loop inside that handler, and whatever frees
    // this controller must wait until the handler has returned.
    void whenIdle(std::function<void()> fn);

private:
    void setupConstraints();
    void addFeedbackPage();

    platform::foundation::Defaults& m_defaults;
    QuillorySettings& m_settings;
    std::function<bool(const QString&, bool)> m_setLoginItemEnabled;

    // Made by the constructor, moved into the view tree when the view loads.
    std::vector<std::unique_ptr<platform::ui::View>> m_unplaced;

    platform::ui::ImageView* m_appIcon = nullptr;
    platform::ui::Label* m_appNameLabel = nullptr;
    platform::ui::Label* m_versionNumberLabel = nullptr;
    platform::ui::Label* m_preferencesLabel = nullptr;
    QLRCheckBoxButton* m_openAtLoginCheckBox = nullptr;
    QLRCheckBoxButton* m_syncWithRemindersLabelCheckBox = nullptr;
    QLRCheckBoxButton* m_countdownInMenuBarCheckBox = nullptr;
    platform::ui::View* m_bottomView = nullptr;
    platform::ui::ImageView* m_websiteImageView = nullptr;
    platform::ui::ImageView* m_twitterImageView = nullptr;
    platform::ui::ImageView* m_emailImageView = nullptr;
    QLRAttributedCellWithHighlightButton* m_websiteButton = nullptr;
    QLRAttributedCellWithHighlightButton* m_twitterButton = nullptr;
    QLRAttributedCellWithHighlightButton* m_emailButton = nullptr;
    platform::ui::StackView* m_appNameVersionStackView = nullptr;
    platform::ui::StackView* m_topStackView = nullptr;
    platform::ui::StackView* m_checkBoxStackView = nullptr;
    platform::ui::StackView* m_settingsStackView = nullptr;
    platform::ui::StackView* m_websiteStackView = nullptr;
    platform::ui::StackView* m_twitterStackView = nullptr;
    platform::ui::StackView* m_emailStackView = nullptr;
    platform::ui::StackView* m_bottomLinksStackView = nullptr;
    platform::ui::ConstraintRef m_settingsToBottom;
    FeedbackViewController* m_feedbackViewController = nullptr;
    int m_handling = 0;
    std::vector<std::function<void()>> m_whenIdle;

    platform::foundation::ObserverToken m_deniedObserver;
    platform::foundation::ObserverToken m_authorizedObserver;
};

} // namespace quillory
