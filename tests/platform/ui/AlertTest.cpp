/*
 * Checks alerts against the real message box on the offscreen platform, against a scripted double,
 * and with no display at all. runModal blocks in a nested event loop, so a test first schedules
 * its action with whenShown; timers inside that loop find the box and press, click or close it.
 * Answers count from 1000 in the order the buttons were added. OnTheOffscreenScreen swaps in a
 * presenter that shows boxes offscreen and must stay alive while an alert is up.
 */
#include "platform/ui/Alert.h"

#include "platform/foundation/MainQueue.h"
#include "support/ScriptedAlerts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace platform::ui;

namespace {

// Delete is added first and answers 1000; Cancel answers 1001.
Alert confirmation()
{
    Alert alert;
    alert.setAlertStyle(Alert::Style::Critical);
    alert.setMessageText(QStringLiteral("Delete?"));
    alert.setInformativeText(QStringLiteral("You can't undo this action."));
    alert.setAccessibilityIdentifier(QStringLiteral("ConfirmWindow"));
    alert.addButton(QStringLiteral("Delete"));
    alert.addButton(QStringLiteral("Cancel"));
    return alert;
}

// Acts on the message box once it is up, from inside its nested loop.
void pollUntilShown(std::function<void(QMessageBox&)> act)
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box && box->isVisible()) {
        act(*box);
        return;
    }
    // Looks again without a limit, so an alert that never appears keeps this polling for as long
    // as an event loop runs.
    QTimer::singleShot(5, [act] { pollUntilShown(act); });
}

void press(QWidget& widget, Qt::Key key);

// Presses Return on `box` once `ready` holds, looking again every few milliseconds.
void pressWhen(std::function<bool()> ready, QMessageBox& box)
{
    if (ready()) {
        press(box, Qt::Key_Return);
        return;
    }
    // The box is held by reference and must stay alive until ready() holds; here nothing else
    // closes it before that.
    QTimer::singleShot(2, [ready, &box] { pressWhen(ready, box); });
}

// Call this before runModal, which does not return until the alert is answered. The timer fires
// once the alert's loop runs.
void whenShown(std::function<void(QMessageBox&)> act)
{
    QTimer::singleShot(0, [act] { pollUntilShown(act); });
}

void press(QWidget& widget, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    // Delivered directly and synchronously to the widget, so it does not depend on which window
    // has the focus.
    QApplication::sendEvent(&widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &up);
}

// Gives null when no button has exactly this text. Callers use the result unchecked, so the title
// must be one they added.
QPushButton* buttonTitled(QMessageBox& box, const QString& title)
{
    for (QAbstractButton* b : box.buttons())
        if (b->text() == title)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

// The real message box, on the offscreen platform's screen.
class OnTheOffscreenScreen {
public:
    OnTheOffscreenScreen() : m_previous(AlertPresenter::install(&m_presenter)) {}
    ~OnTheOffscreenScreen() { AlertPresenter::install(m_previous); }

private:
    // Declared before m_previous, so it is already built when the constructor installs its
    // address.
    MessageBoxPresenter m_presenter{true};
    AlertPresenter* m_previous;
};

struct KeyCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    QStringList buttons;
    Qt::Key key; // Qt::Key_unknown: the window is closed
    int expected;
};

class MessageBoxAnswers : public ::testing::TestWithParam<KeyCase> {};

// Escape and closing the window choose Cancel wherever it stands: second of three gives 1001,
// first of two gives 1000. Without a Cancel the last button counts, so One, Two, Three gives 1002.
// An alert with no buttons still answers Return with 1000.
TEST_P(MessageBoxAnswers, ReturnPicksTheFirstEscapeAndClosingPickCancelElseTheLast)
{
    const KeyCase& c = GetParam();
    OnTheOffscreenScreen screen;
    Alert alert;
    for (const QString& b : c.buttons)
        alert.addButton(b);
    whenShown([&](QMessageBox& box) {
        if (c.key == Qt::Key_unknown)
            box.close();
        else
            press(box, c.key);
    });
    EXPECT_EQ(alert.runModal(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Alert, MessageBoxAnswers,
    ::testing::Values(KeyCase{"ReturnFirst", {"Delete", "Cancel"}, Qt::Key_Return, 1000},
                      KeyCase{"EscapeCancel", {"Delete", "Cancel", "More"}, Qt::Key_Escape, 1001},
                      KeyCase{"EscapeLast", {"One", "Two", "Three"}, Qt::Key_Escape, 1002},
                      KeyCase{"CloseCancel", {"Cancel", "Delete"}, Qt::Key_unknown, 1000},
                      KeyCase{"CloseLast", {"One", "Two"}, Qt::Key_unknown, 1001},
                      KeyCase{"NoButtonsOk", {}, Qt::Key_Return, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Alert, TheMessageBoxShowsTheAlertAndAnswersByTheButtonsOrder)
{
    OnTheOffscreenScreen screen;
    const Alert alert = confirmation();
    QString text, informative, identifier;
    QStringList titles;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The box is read while it is up; the values are copied into locals and compared after
    // runModal returns.
    whenShown([&](QMessageBox& box) {
        text = box.text();
        informative = box.informativeText();
        identifier = box.objectName();
        icon = box.icon();
        for (QAbstractButton* b : box.buttons())
            titles << b->text();
        buttonTitled(box, QStringLiteral("Cancel"))->click();
    });
    EXPECT_EQ(alert.runModal(), 1001);
    EXPECT_EQ(text, QStringLiteral("Delete?"));
    EXPECT_EQ(informative, QStringLiteral("You can't undo this action."));
    EXPECT_EQ(identifier, QStringLiteral("ConfirmWindow"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    // The box need not list its buttons in the order they were added, so the titles are compared
    // sorted.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Delete")}));
}

TEST(Alert, TheMainQueueAndTimersRunWhileTheAlertIsUp)
{
    OnTheOffscreenScreen screen;
    const Alert alert = confirmation();
    bool queued = false;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    // Queued before the alert opens, so it can run only if the alert's own loop serves the main
    // queue.
    platform::foundation::MainQueue::async([&] { queued = true; });
    whenShown([&](QMessageBox& box) {
        // Answered only once both have run inside the alert's loop.
        pressWhen([&] { return queued && ticks >= 3; }, box);
    });
    // Return is pressed only after the queued block and three ticks, so if either stalled, this
    // call would not come back.
    EXPECT_EQ(alert.runModal(), 1000);
    EXPECT_TRUE(queued);
    EXPECT_GE(ticks, 3);
}

TEST(Alert, AnErrorShowsItsDescriptionCritically)
{
    const Alert alert = Alert::forError(platform::Error::make(QStringLiteral("D"), 1, QStringLiteral("It broke")));
    EXPECT_EQ(alert.messageText(), QStringLiteral("It broke"));
    EXPECT_EQ(alert.alertStyle(), Alert::Style::Critical);
}

TEST(Alert, TheScriptedDoubleRecordsAnswersAndRunsAStepWhileShown)
{
    quillory::test::ScriptedAlerts alerts;
    bool upDuringStep = false;
    // The step runs in the middle of the first runModal: the alert already counts as showing and
    // is already recorded.
    alerts.answer(1000, [&] { upDuringStep = alerts.isShowing() && alerts.shown().size() == 1; });
    alerts.escape();
    alerts.choose(QStringLiteral("Cancel"));
    // The scripted answers are used up in order. Escape and choosing by title both resolve to
    // Cancel, the second button.
    EXPECT_EQ(confirmation().runModal(), 1000);
    EXPECT_EQ(confirmation().runModal(), 1001);
    EXPECT_EQ(confirmation().runModal(), 1001);
    EXPECT_TRUE(upDuringStep);
    ASSERT_EQ(alerts.shown().size(), 3u);
    EXPECT_EQ(alerts.shown()[0].messageText, QStringLiteral("Delete?"));
    EXPECT_EQ(alerts.shown()[0].accessibilityIdentifier, QStringLiteral("ConfirmWindow"));
    EXPECT_EQ(alerts.shown()[2].answer, 1001);
}

} // namespace

// Unlike runModal, show() returns at once, and Escape or closing reports ClosedResponse instead of
// picking a button.
TEST(Alert, ANonModalAlertAnswersThroughItsCompletionWithoutBlocking)
{
    struct Case {
        const char* name;
        std::function<void(QMessageBox&)> act;
        int expected;
    };
    const Case cases[] = {
        {"second button", [](QMessageBox& box) { buttonTitled(box, "Allow")->click(); }, Alert::responseForButton(1)},
        {"escape", [](QMessageBox& box) { press(box, Qt::Key_Escape); }, Alert::ClosedResponse},
        {"closed", [](QMessageBox& box) { box.close(); }, Alert::ClosedResponse},
    };
    OnTheOffscreenScreen screen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Alert alert;
        alert.setTitle("Reminders access");
        alert.setMessageText("May I?");
        alert.addButton("Don't Allow");
        alert.addButton("Allow");
        std::optional<int> answer;
        alert.show([&](int r) { answer = r; });
        EXPECT_FALSE(answer);
        QMessageBox* box = nullptr;
        // The box is not modal, so activeModalWidget() would not find it. The visibility check
        // skips boxes that are already closed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                box = b;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Reminders access");
        EXPECT_FALSE(box->isModal());
        c.act(*box);
        // Gives the completion up to 200 turns of the event loop. If it never comes, answer stays
        // empty and the comparison below fails.
        for (int i = 0; i < 200 && !answer; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(answer, c.expected);
    }
}

TEST(Alert, WithoutADisplayNothingShowsAndTheCallerHearsSo)
{
    // The program's own presenter on the offscreen platform: no display to show it on.
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    const Alert alert = confirmation();
    bool shown = false;
    // Would catch a modal box from inside runModal's loop, should one be started; otherwise it
    // fires while events are processed further down.
    QTimer::singleShot(0, [&] { shown = QApplication::activeModalWidget() != nullptr; });
    EXPECT_EQ(alert.runModal(), 1001) << "the cancel answer";
    std::optional<int> answer;
    alert.show([&](int r) { answer = r; });
    for (int i = 0; i < 20 && !answer; ++i)
        QApplication::processEvents();
    // The caller still gets an answer, and one that differs from the user closing the alert.
    EXPECT_EQ(answer, Alert::NotShownResponse);
    EXPECT_FALSE(shown);
}
