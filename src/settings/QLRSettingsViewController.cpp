/*
 * Builds the settings page and ties its controls to the stored settings, the login item and the
 * Reminders sync. The constructor creates the views and parks them in m_unplaced; viewDidLoad()
 * moves them into the view tree, adds constraints and the feedback page, then connects actions,
 * initial states and observers, in that order. Clicks write to the settings, while the Reminders
 * box also waits for notifications that report whether access worked. A refusal shows a modal
 * alert, and m_handling counts such handlers so that work passed to whenIdle() is held back until
 * the last one has ended.
 */
#include "settings/QLRSettingsViewController.h"

#include "settings/FeedbackViewController.h"

#include "core/DefaultsManager.h"
#include "core/QuilloryInfo.h"
#include "core/Storyboards.h"
#include "model/StoreNotifications.h"
#include "platform/foundation/Defaults.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SystemLog.h"
#include "platform/graphics/Image.h"
#include "platform/services/LoginItems.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "settings/QuilloryIntrovert.h"
#include "toolkit/QLRFont.h"

#include <utility>

namespace quillory {

namespace ui = platform::ui;
using platform::foundation::localized;
using platform::graphics::Color;
using platform::graphics::Image;
using ui::LayoutOrientation;

namespace {

// Shared by the page's texts except the app name, which is set at 48.
constexpr double systemFontSize = 13;
// Serves both as the background of the bottom band and as the text colour on the white part above
// it, so a change affects both.
const Color darkBand{0.23, 0.23, 0.26, 1.0};

// Hands ownership to the list and returns a typed pointer for the member. The pointer stays valid
// when the vector grows, since only the unique_ptrs move and not the views they own.
template <typename T>
T* keep(std::vector<std::unique_ptr<ui::View>>& unplaced, std::unique_ptr<T> view)
{
    T* raw = view.get();
    unplaced.push_back(std::move(view));
    return raw;
}

// The hugging priority of 750 in both directions makes the image resist being stretched beyond its
// own size when its stack has room to spare.
std::unique_ptr<ui::ImageView> makeImageView(const QString& identifier, const QString& imageName)
{
    auto view = std::make_unique<ui::ImageView>(Image::named(imageName));
    view->setIdentifier(identifier);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->setContentHuggingPriority(750, LayoutOrientation::Horizontal);
    view->setContentHuggingPriority(750, LayoutOrientation::Vertical);
    return view;
}

// Takes the untranslated title and localizes it here, so callers must not pass text that is
// already localized. The comment is only a hint for translators.
std::unique_ptr<QLRCheckBoxButton> makeCheckBox(const QString& identifier, const QString& title, const char* comment = "")
{
    auto box = std::make_unique<QLRCheckBoxButton>();
    box->setIdentifier(identifier);
    box->setTitle(localized(title, QString::fromUtf8(comment)));
    box->setFont(QLRFont::fontOfSize(systemFontSize, QLRFontWeight::QLRFontWeightRegular));
    return box;
}

std::unique_ptr<QLRAttributedCellWithHighlightButton> makeLinkButton(const QString& identifier, const QString& title)
{
    auto button = std::make_unique<QLRAttributedCellWithHighlightButton>();
    button->setIdentifier(identifier);
    button->setTitle(localized(title, QStringLiteral("Contact")));
    button->setFont(QLRFont::fontOfSize(systemFontSize, QLRFontWeight::QLRFontWeightRegular));
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    button->setContentHuggingPriority(750, LayoutOrientation::Horizontal);
    button->setContentHuggingPriority(750, LayoutOrientation::Vertical);
    return button;
}

// Shows the text as given, unlike the check box and link helpers: callers localize it first, and
// the version string goes in untranslated.
std::unique_ptr<ui::Label> makeLabel(const QString& identifier, const QString& text, const platform::graphics::Font& font)
{
    auto label = std::make_unique<ui::Label>(text);
    label->setIdentifier(identifier);
    label->setFont(font);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

std::unique_ptr<ui::StackView> makeStack(const QString& identifier, LayoutOrientation orientation)
{
    auto stack = std::make_unique<ui::StackView>(orientation);
    stack->setIdentifier(identifier);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    return stack;
}

// The counterpart of keep(): finds the view by address and releases it to the caller. The emptied
// slot stays in the list as null, so indices and iteration are undisturbed. A view that is not in
// the list, or was taken before, yields nullptr.
template <typename T>
std::unique_ptr<T> take(std::vector<std::unique_ptr<ui::View>>& unplaced, T* view)
{
    for (auto& owned : unplaced) {
        // The static_cast is valid because the address matched a pointer that was already a T*.
        if (owned.get() == view)
            return std::unique_ptr<T>(static_cast<T*>(owned.release()));
    }
    return nullptr;
}

// Gives null when the sender is another kind of button; the toggle handlers then do nothing.
QLRCheckBoxButton* checkBox(ui::Button& sender) { return dynamic_cast<QLRCheckBoxButton*>(&sender); }

} // namespace

QLRSettingsViewController::QLRSettingsViewController() : QLRSettingsViewController(Environment{}) {}

// Each dependency left empty in the environment falls back to the shared one: the standard
// defaults, the shared settings and the real login item call. Passing replacements lets the page
// run without touching the user's own settings or login items.
QLRSettingsViewController::QLRSettingsViewController(Environment environment)
    : m_defaults(environment.defaults ? *environment.defaults : platform::foundation::Defaults::standard())
    , m_settings(environment.settings ? *environment.settings : QuillorySettings::shared())
    , m_setLoginItemEnabled(environment.setLoginItemEnabled ? std::move(environment.setLoginItemEnabled)
                                                            : std::function<bool(const QString&, bool)>(
                                                                  &platform::services::LoginItems::setEnabled))
{
    // The views are created here but get their parents in viewDidLoad(), so the member pointers
    // can be used before the view is loaded. Each new view needs both a keep() here and a take()
    // there.
    auto& u = m_unplaced;
    m_appIcon = keep(u, makeImageView(QStringLiteral("appIcon"), QStringLiteral("AppIcon")));
    m_appNameLabel = keep(u, makeLabel(QStringLiteral("appNameLabel"), localized(QStringLiteral("Quillory"), QStringLiteral("Name of App")),
                                       QLRFont::fontOfSize(48, QLRFontWeight::QLRFontWeightUltraLight)));
    // Horizontally the name holds its natural width more firmly (1000) than the other views (750).
    // The version label below it is limited to that width in setupConstraints().
    m_appNameLabel->setContentHuggingPriority(1000, LayoutOrientation::Horizontal);
    m_appNameLabel->setContentHuggingPriority(750, LayoutOrientation::Vertical);
    m_versionNumberLabel = keep(u, makeLabel(QStringLiteral("versionNumberLabel"), QuilloryInfo::versionString(),
                                             QLRFont::fontOfSize(systemFontSize, QLRFontWeight::QLRFontWeightLight)));
    m_versionNumberLabel->setContentHuggingPriority(750, LayoutOrientation::Horizontal);
    m_versionNumberLabel->setContentHuggingPriority(750, LayoutOrientation::Vertical);
    m_preferencesLabel = keep(u, makeLabel(QStringLiteral("preferencesLabel"), localized(QStringLiteral("Preferences"), QStringLiteral("Preferences")),
                                           QLRFont::fontOfSize(systemFontSize, QLRFontWeight::QLRFontWeightMedium)));
    m_openAtLoginCheckBox = keep(u, makeCheckBox(QStringLiteral("openAtLoginCheckBox"), QStringLiteral("Open Quillory at login"), "Login"));
    m_syncWithRemindersLabelCheckBox = keep(u, makeCheckBox(QStringLiteral("syncWithRemindersLabelCheckBox"), QStringLiteral("Sync using Reminders")));
    m_countdownInMenuBarCheckBox = keep(u, makeCheckBox(QStringLiteral("countdownInMenuBarCheckBox"), QStringLiteral("Show countdown in menu bar")));
    auto bottom = std::make_unique<ui::View>();
    bottom->setIdentifier(QStringLiteral("bottomView"));
    bottom->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_bottomView = keep(u, std::move(bottom));
    m_websiteImageView = keep(u, makeImageView(QStringLiteral("websiteImageView"), QStringLiteral("RoundSafari")));
    m_twitterImageView = keep(u, makeImageView(QStringLiteral("twitterImageView"), QStringLiteral("RoundTwitter")));
    m_emailImageView = keep(u, makeImageView(QStringLiteral("emailImageView"), QStringLiteral("RoundEmail")));
    m_websiteButton = keep(u, makeLinkButton(QStringLiteral("websiteButton"), QStringLiteral("Visit Quillory Website")));
    // The handle is part of the string that makeLinkButton() localizes, so a translation has to be
    // keyed by the complete text, handle included.
    m_twitterButton = keep(u, makeLinkButton(QStringLiteral("twitterButton"), QStringLiteral("Follow @") + QuilloryIntrovert::socialHandle()));
    m_emailButton = keep(u, makeLinkButton(QStringLiteral("emailButton"), QStringLiteral("Email Us")));

    m_appNameVersionStackView = keep(u, makeStack(QStringLiteral("appNameVersionStackView"), LayoutOrientation::Vertical));
    m_appNameVersionStackView->setAlignment(ui::LayoutAttribute::Leading);
    m_appNameVersionStackView->setSpacing(0);
    m_topStackView = keep(u, makeStack(QStringLiteral("topStackView"), LayoutOrientation::Horizontal));
    m_checkBoxStackView = keep(u, makeStack(QStringLiteral("checkBoxStackView"), LayoutOrientation::Vertical));
    m_checkBoxStackView->setAlignment(ui::LayoutAttribute::Leading);
    m_checkBoxStackView->setSpacing(3);
    m_settingsStackView = keep(u, makeStack(QStringLiteral("settingsStackView"), LayoutOrientation::Vertical));
    m_settingsStackView->setSpacing(5);
    m_websiteStackView = keep(u, makeStack(QStringLiteral("websiteStackView"), LayoutOrientation::Horizontal));
    m_twitterStackView = keep(u, makeStack(QStringLiteral("twitterStackView"), LayoutOrientation::Horizontal));
    m_emailStackView = keep(u, makeStack(QStringLiteral("emailStackView"), LayoutOrientation::Horizontal));
    m_bottomLinksStackView = keep(u, makeStack(QStringLiteral("bottomLinksStackView"), LayoutOrientation::Vertical));
    m_bottomLinksStackView->setAlignment(ui::LayoutAttribute::Leading);
    m_bottomLinksStackView->setSpacing(6);
}

QLRSettingsViewController::~QLRSettingsViewController() = default;

// Inserts the feedback page between the settings stack and the bottom band. It relies on
// setupConstraints() having run, because that is where m_settingsToBottom is created.
void QLRSettingsViewController::addFeedbackPage()
{
    ui::ViewController& child = addChildViewController(std::make_unique<FeedbackViewController>());
    // The cast is exact: the child returned is the FeedbackViewController handed over in the call
    // before.
    m_feedbackViewController = static_cast<FeedbackViewController*>(&child);
    ui::View& root = view();
    // The view moves into the root's tree, while the controller stays with this one as its child.
    // It has to be in the tree before constraints tie it to its siblings.
    ui::View& page = root.addSubview(m_feedbackViewController->takeView());
    page.setTranslatesAutoresizingMaskIntoConstraints(false);
    // The direct link asks for a gap of 15 between stack and band. With the page in between the
    // gap becomes 15 + 112 + 15 = 142, so leaving the old constraint active would make the two
    // contradict each other.
    m_settingsToBottom->setActive(false);
    for (const auto& constraint : {
             page.widthAnchor().constraintEqualToConstant(FeedbackViewController::width),
             page.heightAnchor().constraintEqualToConstant(FeedbackViewController::height),
             page.centerXAnchor().constraintEqualTo(root.centerXAnchor()),
             page.topAnchor().constraintEqualTo(m_settingsStackView->bottomAnchor(), 15),
             page.bottomAnchor().constraintEqualTo(m_bottomView->topAnchor(), -15),
         })
        constraint->setActive(true);
}

void QLRSettingsViewController::viewDidLoad()
{
    QLRViewController::viewDidLoad();
    ui::View& root = view();
    root.setTranslatesAutoresizingMaskIntoConstraints(false);
    root.setAppearance(platform::graphics::Appearance::Light);

    // The order of these calls is the order on screen: the icon before the name, the name above
    // the version, and the check boxes and links from top to bottom. Filling a stack that is still
    // in m_unplaced works, since the member pointer refers to the same object before and after
    // take().
    auto& u = m_unplaced;
    m_appNameVersionStackView->addArrangedSubview(take(u, m_appNameLabel));
    m_appNameVersionStackView->addArrangedSubview(take(u, m_versionNumberLabel));
    m_topStackView->addArrangedSubview(take(u, m_appIcon));
    m_topStackView->addArrangedSubview(take(u, m_appNameVersionStackView));
    m_checkBoxStackView->addArrangedSubview(take(u, m_openAtLoginCheckBox));
    m_checkBoxStackView->addArrangedSubview(take(u, m_syncWithRemindersLabelCheckBox));
    m_checkBoxStackView->addArrangedSubview(take(u, m_countdownInMenuBarCheckBox));
    m_settingsStackView->addArrangedSubview(take(u, m_preferencesLabel));
    m_settingsStackView->addArrangedSubview(take(u, m_checkBoxStackView));
    m_websiteStackView->addArrangedSubview(take(u, m_websiteImageView));
    m_websiteStackView->addArrangedSubview(take(u, m_websiteButton));
    m_twitterStackView->addArrangedSubview(take(u, m_twitterImageView));
    m_twitterStackView->addArrangedSubview(take(u, m_twitterButton));
    m_emailStackView->addArrangedSubview(take(u, m_emailImageView));
    m_emailStackView->addArrangedSubview(take(u, m_emailButton));
    m_bottomLinksStackView->addArrangedSubview(take(u, m_websiteStackView));
    m_bottomLinksStackView->addArrangedSubview(take(u, m_twitterStackView));
    m_bottomLinksStackView->addArrangedSubview(take(u, m_emailStackView));

    root.addSubview(take(u, m_topStackView));
    root.addSubview(take(u, m_settingsStackView));
    m_bottomView->addSubview(take(u, m_bottomLinksStackView));
    root.addSubview(take(u, m_bottomView));
    // What remains are the null slots left by take(). A view that was kept but never taken would
    // be destroyed here, and its member pointer would dangle.
    m_unplaced.clear();

    // Comes after the tree is complete, because the constraints join views from different
    // branches, and before addFeedbackPage(), which replaces one of them.
    setupConstraints();
    addFeedbackPage();

    root.layer().setBackgroundColor(Color::white());
    m_bottomView->layer().setBackgroundColor(darkBand);

    m_openAtLoginCheckBox->setAction([this](ui::Button& sender) { toggleOpenAtLogin(sender); });
    m_syncWithRemindersLabelCheckBox->setAction([this](ui::Button& sender) { toggleRemindersSync(sender); });
    m_countdownInMenuBarCheckBox->setAction([this](ui::Button& sender) { toggleCountdownInMenuBar(sender); });
    m_websiteButton->setAction([this](ui::Button& sender) { visitWebsite(sender); });
    m_twitterButton->setAction([this](ui::Button& sender) { followOnTwitter(sender); });
    m_emailButton->setAction([this](ui::Button& sender) { email(sender); });

    // Read once, here: the boxes mirror the stored settings.
    m_openAtLoginCheckBox->setIsChecked(m_defaults.boolForKey(DefaultsManager::OpenAtLogin()));
    // The click alone is not meant to settle this box: toggleRemindersSync() clears it if needed,
    // and the notification handlers decide what it shows afterwards.
    m_syncWithRemindersLabelCheckBox->setCheckRegardlessWhetherSuccessfulOrNot(false);
    // With no stored storage type the box keeps its initial state; any stored value other than
    // "Reminders" clears it.
    if (const auto storage = m_defaults.stringForKey(DefaultsManager::ModelStorageType()))
        m_syncWithRemindersLabelCheckBox->setIsChecked(*storage == QLatin1String("Reminders"));
    m_countdownInMenuBarCheckBox->setIsChecked(m_defaults.boolForKey(DefaultsManager::ShowCountdownInMenuBar()));

    for (ui::Label* label : {m_appNameLabel, m_versionNumberLabel, m_preferencesLabel})
        label->setTextColor(darkBand);
    for (QLRCheckBoxButton* box : {m_openAtLoginCheckBox, m_syncWithRemindersLabelCheckBox, m_countdownInMenuBarCheckBox}) {
        // A check box gets its text colour through the attributed title: take a copy, colour it
        // from 0 over its full length, and set it back. Without the last step the change would
        // stay in the local copy.
        ui::AttributedString title = box->attributedTitle();
        title.setForegroundColor(darkBand, 0, title.length());
        box->setAttributedTitle(title);
    }
    for (QLRAttributedCellWithHighlightButton* link : {m_websiteButton, m_twitterButton, m_emailButton}) {
        link->setBordered(false);
        ui::AttributedString title = link->attributedTitle();
        title.setForegroundColor(Color::white(), 0, title.length());
        link->setAttributedTitle(title);
    }
    // Taken after the label's colour has been set, so the underlined text is built from its
    // current look rather than an earlier one.
    ui::AttributedString heading = m_preferencesLabel->attributedStringValue();
    heading.setUnderlineStyle(1, 0, heading.length());
    m_preferencesLabel->setAttributedStringValue(heading);

    // Both outcomes of a Reminders switch arrive as notifications, possibly long after the click.
    // The handlers change the check box, so they are registered once it is in place and shows the
    // stored state.
    auto& nc = m_settings.nc();
    m_deniedObserver = nc.addObserver(StoreNotifications::remindersUnsuccessful, nullptr,
                                      [this](const auto&) { updateRemindersSyncCheckBoxPermissionDenied(); });
    m_authorizedObserver = nc.addObserver(StoreNotifications::remindersSuccessfulLoading, nullptr,
                                          [this](const auto&) { updateRemindersSyncCheckBoxUserDidAuthorize(); });
}

// Stacks the page from top to bottom: 34 points, the top stack, 10, the settings stack, 15, the
// band. No constraint here sets the root's height, so it follows from the content.
void QLRSettingsViewController::setupConstraints()
{
    ui::View& root = view();
    std::vector<ui::ConstraintRef> constraints;
    // Without an image the 100 by 100 size is left out, so a missing icon does not reserve an
    // empty square.
    if (!m_appIcon->image().isNull()) {
        constraints.push_back(m_appIcon->heightAnchor().constraintEqualToConstant(100));
        constraints.push_back(m_appIcon->widthAnchor().constraintEqualToConstant(100));
    }
    constraints.push_back(m_versionNumberLabel->widthAnchor().constraintLessThanOrEqualTo(m_appNameLabel->widthAnchor()));
    constraints.push_back(m_topStackView->topAnchor().constraintEqualTo(root.topAnchor(), 34));
    constraints.push_back(m_topStackView->centerXAnchor().constraintEqualTo(root.centerXAnchor()));
    // The constant is negative because the upper view's bottom edge is placed relative to the
    // lower view's top: -10 puts it 10 points above.
    constraints.push_back(m_topStackView->bottomAnchor().constraintEqualTo(m_settingsStackView->topAnchor(), -10));
    constraints.push_back(m_settingsStackView->leadingAnchor().constraintEqualTo(root.leadingAnchor()));
    constraints.push_back(m_settingsStackView->trailingAnchor().constraintEqualTo(root.trailingAnchor()));
    // Kept in a member because addFeedbackPage() has to switch off this one constraint later.
    m_settingsToBottom = m_settingsStackView->bottomAnchor().constraintEqualTo(m_bottomView->topAnchor(), -15);
    constraints.push_back(m_settingsToBottom);
    constraints.push_back(m_bottomView->leadingAnchor().constraintEqualTo(root.leadingAnchor()));
    constraints.push_back(m_bottomView->trailingAnchor().constraintEqualTo(root.trailingAnchor()));
    constraints.push_back(m_bottomView->bottomAnchor().constraintEqualTo(root.bottomAnchor()));
    constraints.push_back(m_bottomLinksStackView->topAnchor().constraintEqualTo(m_bottomView->topAnchor(), 14));
    constraints.push_back(m_bottomLinksStackView->bottomAnchor().constraintEqualTo(m_bottomView->bottomAnchor(), -15));
    constraints.push_back(m_bottomLinksStackView->centerXAnchor().constraintEqualTo(m_bottomView->centerXAnchor()));
    for (const auto& constraint : constraints)
        constraint->setActive(true);
}

// The box already shows the new state when this runs. The setting is stored first and the login
// item changed second; if that fails, both setting and box go back. For example, checking the box
// stores true, a failed call then stores false and unchecks it.
void QLRSettingsViewController::toggleOpenAtLogin(ui::Button& sender)
{
    QLRCheckBoxButton* box = checkBox(sender);
    if (!box)
        return;
    const bool on = box->isChecked();
    m_defaults.setBool(DefaultsManager::OpenAtLogin(), on);
    using platform::foundation::SystemLog::write;
    write(QStringLiteral("Open at Login: ") + (on ? QStringLiteral("true") : QStringLiteral("false")) + u'.');
    const QString& identifier = QuilloryLoginHelper::bundleIdentifier();
    const bool succeeded = m_setLoginItemEnabled(identifier, on);
    write(QStringLiteral("Login Item for ") + identifier +
          (succeeded ? QStringLiteral(" was successful") : QStringLiteral(" was *not* successful")));
    if (!succeeded) {
        // Nothing changed at login: the box and the setting say so again.
        m_defaults.setBool(DefaultsManager::OpenAtLogin(), !on);
        box->setIsChecked(!on);
    }
}

// Here, unlike in toggleOpenAtLogin(), isChecked() is read as the state before the click: a
// checked box means going back to LocalCoreData, an unchecked one means asking for Reminders.
void QLRSettingsViewController::toggleRemindersSync(ui::Button& sender)
{
    QLRCheckBoxButton* box = checkBox(sender);
    if (!box)
        return;
    // Read before the box is cleared below; read afterwards it would be false in both cases, and
    // sync could never be turned off.
    const bool wasChecked = box->isChecked();
    if (m_syncWithRemindersLabelCheckBox->isChecked())
        m_syncWithRemindersLabelCheckBox->setIsChecked(false);
    // When Reminders is requested the box is still unchecked at this point.
    // updateRemindersSyncCheckBoxUserDidAuthorize() checks it once loading has succeeded.
    m_settings.setModelStorage(wasChecked ? ModelStorage::LocalCoreData : ModelStorage::Reminders);
}

void QLRSettingsViewController::toggleCountdownInMenuBar(ui::Button& sender)
{
    if (QLRCheckBoxButton* box = checkBox(sender))
        m_settings.setShowCountdownInMenubar(box->isChecked());
}

void QLRSettingsViewController::visitWebsite(ui::Button&) { QuilloryIntrovert::openMakerWebsite(); }
void QLRSettingsViewController::followOnTwitter(ui::Button&) { QuilloryIntrovert::openSocialPage(); }
void QLRSettingsViewController::email(ui::Button&) { QuilloryIntrovert::sendFeedbackMail(); }
void QLRSettingsViewController::visitSupportPage(ui::Button&) { QuilloryIntrovert::openFAQ(); }

// The alert at the end is modal, so this call lasts until the user answers, and another refusal
// can arrive in the meantime and nest inside it. That is why m_handling is a counter and not a
// flag.
void QLRSettingsViewController::updateRemindersSyncCheckBoxPermissionDenied()
{
    ++m_handling;
    m_syncWithRemindersLabelCheckBox->setCrossMode(true);
    m_syncWithRemindersLabelCheckBox->setIsChecked(!m_syncWithRemindersLabelCheckBox->isChecked());
    showRemindersPermissionAlert();
    // Only the outermost call releases the waiting work. If a second refusal arrives during the
    // first alert, the count goes from 1 to 2; the inner call ends at 1 and posts nothing, the
    // outer one reaches 0 and posts the list. std::exchange empties the member as it hands the
    // list over, so no function is posted twice.
    if (--m_handling == 0) {
        for (auto& fn : std::exchange(m_whenIdle, {}))
            platform::foundation::MainQueue::async(std::move(fn));
    }
}

// The function does not run inside this call, even when nothing is being handled: it is posted to
// the main queue. During a refusal it waits in m_whenIdle, so it cannot run under the open alert.
void QLRSettingsViewController::whenIdle(std::function<void()> fn)
{
    if (m_handling > 0)
        m_whenIdle.push_back(std::move(fn));
    else
        platform::foundation::MainQueue::async(std::move(fn));
}

// Checks the stored type first, since a success can arrive after the user has switched back to
// local storage. The box is then left as it is instead of claiming a sync that is no longer
// chosen.
void QLRSettingsViewController::updateRemindersSyncCheckBoxUserDidAuthorize()
{
    const auto storage = m_defaults.stringForKey(DefaultsManager::ModelStorageType());
    if (!storage || *storage != QLatin1String("Reminders"))
        return;
    // Takes back the cross that an earlier refusal may have set, so that the check appears as a
    // normal one.
    m_syncWithRemindersLabelCheckBox->setCrossMode(false);
    m_syncWithRemindersLabelCheckBox->setIsChecked(true);
}

void QLRSettingsViewController::showRemindersPermissionAlert()
{
    ui::Alert alert;
    alert.setAccessibilityIdentifier(QStringLiteral("PermissionInformationWindow"));
    // The order of the buttons matters: the first one added is the one that runModal() reports as
    // FirstButtonReturn below.
    alert.addButton(localized(QStringLiteral("Open System Preferences"), QStringLiteral("Open System Preferences")));
    alert.addButton(localized(QStringLiteral("Cancel"), QStringLiteral("Cancel")));
    alert.setMessageText(localized(QStringLiteral("Quillory does not have permission to access Reminders."),
                                   QStringLiteral("Quillory does not have permission to access Reminders.")));
    alert.setInformativeText(localized(
        QStringLiteral("Go to System Preferences > Security & Privacy > Privacy > Reminders to give Quillory access to Reminders."),
        QStringLiteral("Quillory access to Reminders alert informative text")));
    alert.setAlertStyle(ui::Alert::Style::Informational);
    // The refusal can arrive while another program is in front; activating first keeps the modal
    // alert from waiting unseen behind its windows.
    ui::Application::shared().activateIgnoringOtherApps();
    // Blocks until an answer is given. Cancel has no further effect, and the caller then goes on
    // to release the work held back in m_whenIdle.
    if (alert.runModal() == ui::Alert::FirstButtonReturn)
        QuilloryIntrovert::openSecurityPreferences();
}

} // namespace quillory
