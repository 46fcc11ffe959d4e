/*
 * Builds and runs the content of a small window that confirms a new reminder and takes an optional
 * description. loadView creates the view tree and keeps weak references to its parts; viewDidLoad
 * then styles them, connects the actions and embeds the timer display. While the content is on
 * screen, a one-second timer refreshes that display. User input is not acted on here: typing,
 * pointer movement, saving and cancelling are reported to the window controller, which decides
 * when to dismiss. Without a window controller those reports are dropped.
 */
#include "statusitem/QuickDescriptionViewController.h"

#include "core/QLRLog.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Path.h"
#include "platform/layers/Layer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TrackingArea.h"
#include "statusitem/TextLabelView.h"
#include "statusitem/TimerDisplayViewController.h"
#include "toolkit/ClockView.h"
#include "toolkit/QLRFont.h"
#include "toolkit/StringExtensions.h"
#include "toolkit/ToolkitViews.h"

namespace quillory {

using platform::graphics::Color;
using platform::graphics::Point;
using platform::graphics::Rect;
namespace ui = platform::ui;

namespace {

const Color darkColor = Color::rgb(0.23, 0.23, 0.26, 1.0);
// The margin around the panel in which the shadow shows.
constexpr double shadowMargin = 6;
constexpr double titleBarHeight = 24;
constexpr double buttonHeight = 36;
constexpr double fieldHeight = 24;

QString text(const char* key)
{
    return platform::foundation::localized(key, "Description");
}

} // namespace

QuickDescriptionView::QuickDescriptionView(const Rect& frame) : View(frame) {}

// The shadow's path is rebuilt from the current bounds on each layout, so it keeps matching the
// view after a resize. The layer must not mask to its bounds, as the shadow is drawn outside them.
void QuickDescriptionView::layout()
{
    View::layout();
    layer().setAdjustedAnchorPoint(Point(0.5, 0.5));
    if (View* shadow = m_shadowView.get()) {
        platform::layers::Layer& l = shadow->layer();
        l.setCornerRadius(4.0);
        l.setMasksToBounds(false);
        platform::layers::Shadow s = l.shadow();
        s.opacity = 0.2;
        s.radius = 5.0;
        s.path = platform::graphics::Path::rect(shadow->bounds());
        l.setShadow(s);
    }
}

QuickDescriptionViewController::QuickDescriptionViewController() = default;

QuickDescriptionViewController::~QuickDescriptionViewController() = default;

// What the nib holds: a container with room for the shadow; inside it the white panel
// with the dark title bar, the timer display, the field and the button at the bottom.
void QuickDescriptionViewController::loadView()
{
    auto root = std::make_unique<QuickDescriptionView>(Rect(0, 0, width, height));
    root->setIdentifier(nibName);
    // With a 260 by 180 root and a margin of 6, the inner area is 248 by 168. The positions below
    // are relative to it and count upwards from the bottom.
    const Rect inner(shadowMargin, shadowMargin, width - 2 * shadowMargin, height - 2 * shadowMargin);
    // The shadow has a view of its own because the panel clips to its rounded corners, which would
    // cut off a shadow on the same layer. It has the panel's frame and is added first, so the
    // panel lies over it.
    auto& shadow = root->addSubview(std::make_unique<ui::View>(inner));
    shadow.setIdentifier(QStringLiteral("shadowView"));
    root->setShadowView(&shadow);
    auto& panel = root->addSubview(std::make_unique<VibrantView>(inner));
    panel.setIdentifier(QStringLiteral("quickDescriptionView"));
    const double w = inner.width(), h = inner.height();

    auto& bar = panel.addSubview(std::make_unique<ui::View>(Rect(0, h - titleBarHeight, w, titleBarHeight)));
    bar.setIdentifier(QStringLiteral("titleBarView"));
    auto& title = bar.addSubview(std::make_unique<TextLabelView>(Rect(8, 4, w - 16, 16)));
    title.setFont(QLRFont::fontOfSize(12, QLRFontWeight::QLRFontWeightMedium));
    title.setAlignment(ui::TextAlignment::Center);
    title.setIdentifier(QStringLiteral("titleLabel"));

    // The display hangs 8 units below the title bar: 168 - 24 - 8 gives a top edge at 136.
    const double displayTop = h - titleBarHeight - 8;
    auto& display = panel.addSubview(std::make_unique<ui::View>(
        Rect((w - TimerDisplayViewController::width) / 2, displayTop - TimerDisplayViewController::height,
             TimerDisplayViewController::width, TimerDisplayViewController::height)));
    // The lower part stacks as button 0 to 36, field 42 to 66 and this line at 72, so a change to
    // buttonHeight or fieldHeight moves everything above it.
    auto& topSeparator = panel.addSubview(
        std::make_unique<QLRSeparatorView>(Rect(0, buttonHeight + fieldHeight + 12, w, 1)));
    topSeparator.setIdentifier(QStringLiteral("topSeparatorView"));
    auto& field = panel.addSubview(std::make_unique<ui::TextField>(Rect(12, buttonHeight + 6, w - 24, fieldHeight)));
    field.setIdentifier(QStringLiteral("DescriptionTextField"));
    field.setFont(QLRFont::fontOfSize(13, QLRFontWeight::QLRFontWeightRegular));
    field.setTextColor(darkColor);
    field.setBackgroundColor(std::nullopt);
    auto& separator = panel.addSubview(std::make_unique<QLRSeparatorView>(Rect(0, buttonHeight, w, 1)));
    separator.setIdentifier(QStringLiteral("horizontalSeparatorView"));
    auto& button = panel.addSubview(std::make_unique<ui::Button>(Rect(0, 0, w, buttonHeight)));
    button.setIdentifier(QStringLiteral("saveButton"));
    button.setBordered(false);
    button.setFont(QLRFont::fontOfSize(13, QLRFontWeight::QLRFontWeightMedium));

    // The references are weak because the tree owns its views; the accessors return null once a
    // view is gone, which is why their callers test the result.
    m_shadowView = &shadow;
    m_quickDescriptionView = &panel;
    m_titleBarView = &bar;
    m_titleLabel = &title;
    m_timerDisplayView = &display;
    m_topSeparatorView = &topSeparator;
    m_descriptionTextField = &field;
    m_horizontalSeparatorView = &separator;
    m_saveButton = &button;
    setView(std::move(root));
}

void QuickDescriptionViewController::viewDidLoad()
{
    QLR_LOG(QString());
    ViewController::viewDidLoad();
    ui::View& root = view();
    if (ui::TextField* field = descriptionTextField()) {
        field->setPlaceholderString(text("Optional description"));
        // Return stores what was typed, as the button does.
        field->setAction([this](ui::TextField&) { saveAction(); });
        // Observing with the field as the sender keeps out changes made in other text fields. The
        // token is a member, so the observation lasts beyond this method.
        m_textDidChange = platform::foundation::NotificationCenter::defaultCenter().addObserver(
            ui::TextField::didChangeNotification, field,
            [this](const platform::foundation::Notification& n) { controlTextDidChange(n); });
    }
    if (TextLabelView* title = titleLabel()) {
        title->setStringValue(text("Reminder created"));
        title->setTextColor(Color::white());
    }
    // The title first: its characters carry the colour set next, and every later title
    // keeps the attributes of its first character.
    updateButtonTitle();
    if (ui::Button* button = saveButton()) {
        button->setAction([this](ui::Button&) { saveAction(); });
        ui::TextAttributes attributes;
        attributes.foregroundColor = darkColor;
        attributes.font = button->font();
        // The title just set is read back and styled as a whole, so that setSaveButtonTitle finds
        // these attributes at character 0 from now on.
        ui::AttributedString styled(button->title(), attributes);
        button->setAttributedTitle(styled);
    }
    // Pointer movement anywhere over the content, also while the window is not key.
    root.addTrackingArea(std::make_unique<ui::TrackingArea>(
        root.bounds(), ui::TrackingArea::MouseMoved | ui::TrackingArea::ActiveAlways | ui::TrackingArea::InVisibleRect,
        this));
    if (ui::View* bar = titleBarView())
        bar->layer().setBackgroundColor(darkColor);

    // The child controller is moved into this one's list of children, so a reference is taken
    // first for use afterwards. Its view is taken out separately and placed in the empty
    // placeholder that loadView made, filling its bounds.
    if (ui::View* placeholder = timerDisplayView()) {
        auto display = std::make_unique<TimerDisplayViewController>();
        TimerDisplayViewController& controller = *display;
        addChildViewController(std::move(display));
        m_timerDisplayViewController = &controller;
        std::unique_ptr<ui::View> displayView = controller.takeView();
        displayView->setFrame(placeholder->bounds());
        displayView->setIdentifier(QStringLiteral("timerDisplayViewController.view"));
        placeholder->setIdentifier(QStringLiteral("timerDisplayView"));
        placeholder->addSubview(std::move(displayView));
        if (ClockView* clock = controller.clockView())
            clock->setClockBackgroundColor(darkColor);
        if (TextLabelView* label = controller.timerLabel())
            label->setTextColor(darkColor);
    }

    if (VibrantView* panel = quickDescriptionView()) {
        // White in either theme: its texts take the light appearance's system colours.
        panel->setAppearance(platform::graphics::Appearance::VibrantLight);
        platform::layers::Layer& l = panel->layer();
        l.setBackgroundColor(Color::white());
        l.setCornerRadius(radius);
        // Clipping makes the square title bar and button follow the panel's rounded corners.
        l.setMasksToBounds(true);
        l.setBorderColor(Color::rgb(0.3, 0.3, 0.3, 0.5));
        l.setBorderWidth(0.5);
    }
    for (QLRSeparatorView* separator : {topSeparatorView(), horizontalSeparatorView()})
        if (separator)
            separator->setBackgroundColor(Color::black().withAlpha(0.1));
}

// The first update is made at once; otherwise the display would wait a full second for the timer's
// first tick. The date has to be set before this point to show immediately, as setDate merely
// stores it.
void QuickDescriptionViewController::viewDidAppear()
{
    QLR_LOG(QString());
    ViewController::viewDidAppear();
    updateDate();
    m_updateTimer = platform::foundation::Timer::repeating(1.0, [this](platform::foundation::Timer&) { updateDate(); });
}

void QuickDescriptionViewController::viewDidDisappear()
{
    QLR_LOG(QString());
    ViewController::viewDidDisappear();
    // Destroying the timer stops the refresh and turns isUpdatingDisplay false; the next
    // appearance makes a new one.
    m_updateTimer.reset();
}

// Hands over the same stored date on every tick, so a date changed while the window is showing is
// picked up within about a second.
void QuickDescriptionViewController::updateDate()
{
    if (m_timerDisplayViewController)
        m_timerDisplayViewController->setDate(m_date);
}

// Serves both the button and Return in the field. A blank field is reported as a plain dismissal,
// so no empty description reaches the delegate; anything else is passed on exactly as typed. Both
// reports lead the window controller to dismiss the window.
void QuickDescriptionViewController::saveAction()
{
    QLR_LOG(QString());
    if (!m_windowController)
        return;
    const QString typed = descriptionText();
    if (isBlank(typed))
        m_windowController->quickDescriptionDidDismiss();
    else
        m_windowController->quickDescriptionDidSaveDescription(typed);
}

void QuickDescriptionViewController::cancelReminder()
{
    QLR_LOG(QString());
    if (m_windowController)
        m_windowController->quickDescriptionDidCancelReminder();
}

// Fires for each movement over the content, not just the first. Repeats are harmless, because the
// window controller then stops a count-down that has already stopped.
void QuickDescriptionViewController::mouseMoved(const ui::MouseEvent&)
{
    if (m_windowController)
        m_windowController->quickDescriptionDidShowActivity();
}

// The activity report comes first and strips the count-down from the title. The new title is then
// chosen from the field's text: in English, "Close (7)" becomes "Close" and, after the first
// letter, "Add a description". Emptying the field brings "Close" back.
void QuickDescriptionViewController::controlTextDidChange(const platform::foundation::Notification& notification)
{
    QLR_LOG(QString());
    if (m_windowController)
        m_windowController->quickDescriptionDidShowActivity();
    if (notification.object == descriptionTextField())
        updateButtonTitle();
}

QString QuickDescriptionViewController::descriptionText() const
{
    ui::TextField* field = descriptionTextField();
    return field ? field->stringValue() : QString();
}

void QuickDescriptionViewController::clearDescription()
{
    if (ui::TextField* field = descriptionTextField())
        field->setStringValue(QString());
}

QString QuickDescriptionViewController::saveButtonTitle() const
{
    ui::Button* button = saveButton();
    return button ? button->title() : QString();
}

// The new text takes over the attributes of the old title's first character, which keeps colour
// and font through the count-down. An empty current title has no such character, so default
// attributes are used; setting an empty title therefore loses the styling for the titles that
// follow.
void QuickDescriptionViewController::setSaveButtonTitle(const QString& title)
{
    ui::Button* button = saveButton();
    if (!button)
        return;
    const ui::AttributedString current = button->attributedTitle();
    const ui::TextAttributes attributes = current.isEmpty() ? ui::TextAttributes{} : current.attributesAt(0);
    button->setAttributedTitle(ui::AttributedString(title, attributes));
}

// The field can take the focus only once it is in a window, so a call before then does nothing.
void QuickDescriptionViewController::focusDescriptionField()
{
    ui::TextField* field = descriptionTextField();
    if (field && field->window())
        field->window()->makeFirstResponder(field);
}

// Replaces the whole title, including any count-down suffix.
void QuickDescriptionViewController::updateButtonTitle()
{
    setSaveButtonTitle(isBlank(descriptionText()) ? text("Close") : text("Add a description"));
}

// The window controller takes ownership of the content, and its constructor registers itself there
// as the receiver of the content's reports.
std::unique_ptr<QuickDescriptionWindowController> makeQuickDescriptionWindowController()
{
    return std::make_unique<QuickDescriptionWindowController>(std::make_unique<QuickDescriptionViewController>());
}

} // namespace quillory
