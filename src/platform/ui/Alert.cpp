/*
 * Presents alerts and turns the button pressed into a number. Alert holds the contents and hands
 * itself to AlertPresenter::current(), which is the installed presenter or else a shared
 * MessageBoxPresenter. That one either blocks in runModal() or returns at once from show() and
 * answers through the main queue. Both build their box with fill(), whose button order is what
 * links a click to its response.
 */
#include "platform/ui/Alert.h"

#include "platform/foundation/Localized.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SystemLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <atomic>

namespace platform::ui {

namespace {

// A message box that Escape and its window's close button close unanswered: the plain
// one ignores both when no button is the escape button.
class ClosableMessageBox final : public QMessageBox {
protected:
    // Going straight to QDialog skips QMessageBox's check for an escape button; the dialog is
    // rejected and finished is emitted with no button clicked.
    void closeEvent(QCloseEvent* event) override { QDialog::closeEvent(event); }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Cancel))
            QDialog::keyPressEvent(event);
        else
            QMessageBox::keyPressEvent(event);
    }
};

// Needs at least one title, since the first button becomes the default; both callers put in "OK"
// for an alert without buttons. The buttons come back in the order of the titles, so an index here
// is the index responseForButton() takes.
std::vector<QPushButton*> fill(QMessageBox& box, const Alert& alert, const QStringList& titles)
{
    box.setIcon(alert.alertStyle() == Alert::Style::Critical ? QMessageBox::Critical : QMessageBox::Information);
    box.setWindowTitle(alert.title().isEmpty() ? QGuiApplication::applicationDisplayName() : alert.title());
    box.setText(alert.messageText());
    box.setInformativeText(alert.informativeText());
    box.setTextFormat(Qt::PlainText);
    if (!alert.accessibilityIdentifier().isEmpty()) {
        box.setObjectName(alert.accessibilityIdentifier());
        box.setAccessibleName(alert.accessibilityIdentifier());
    }
    std::vector<QPushButton*> buttons;
    for (const QString& title : titles)
        buttons.push_back(box.addButton(title, QMessageBox::ActionRole));
    box.setDefaultButton(buttons.front());
    return buttons;
}

// Null means the built-in message box. The pointer is not owned, so an installed presenter must
// outlive its use.
std::atomic<AlertPresenter*> g_installed{nullptr};

} // namespace

bool MessageBoxPresenter::hasDisplay() const
{
    // Widgets need a QApplication; a plain QGuiApplication or QCoreApplication is not enough.
    // m_onAnyScreen lifts the platform test alone, not this one.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !QGuiApplication::primaryScreen())
        return false;
    const QString platform = QGuiApplication::platformName();
    return m_onAnyScreen || (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"));
}

int MessageBoxPresenter::runModal(const Alert& alert)
{
    const QStringList titles = alert.buttons().isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons();
    // Nobody could answer: the caller gets the cancel answer and the log says why.
    if (!hasDisplay()) {
        foundation::SystemLog::write(QStringLiteral("Alert not shown, no display: ") + alert.messageText());
        return alert.cancelResponse();
    }
    QMessageBox box;
    std::vector<QPushButton*> buttons = fill(box, alert, titles);
    // Turns the answer back into an index: with Delete and Cancel the cancel answer is 1001, so
    // index 1. Without buttons it is 1000, index 0, the "OK" added above.
    const int cancelIndex = alert.cancelResponse() - Alert::FirstButtonReturn;
    box.setEscapeButton(buttons[std::size_t(cancelIndex)]);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked)
            return Alert::responseForButton(int(i));
    return alert.cancelResponse();
}

void MessageBoxPresenter::show(const Alert& alert, std::function<void(int)> completion)
{
    if (!hasDisplay()) {
        foundation::SystemLog::write(QStringLiteral("Alert not shown, no display: ") + alert.messageText());
        // Queued even though the answer is known, so that the completion does not run inside the
        // caller's own show() call.
        foundation::MainQueue::async([completion] { completion(Alert::NotShownResponse); });
        return;
    }
    const QStringList titles = alert.buttons().isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons();
    auto* box = new ClosableMessageBox;
    // Nothing else keeps the pointer, so the box deletes itself once closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    const std::vector<QPushButton*> buttons = fill(*box, alert, titles);
    // No escape button: Escape and the window's close button both close it unanswered.
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, completion] {
        int response = Alert::ClosedResponse;
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i] == box->clickedButton())
                response = Alert::responseForButton(int(i));
        // The answer is worked out now and captured by value, because the box may be deleted
        // before the queued call runs.
        foundation::MainQueue::async([completion, response] { completion(response); });
    });
    box->show();
    box->raise();
    box->activateWindow();
}

int Alert::cancelResponse() const
{
    if (m_buttons.isEmpty())
        return FirstButtonReturn;
    const QString cancel = foundation::localized(QStringLiteral("Cancel"), QStringLiteral("Cancel"));
    // The plain English word is accepted beside the localized one, for callers that add an
    // untranslated button. With three buttons and no Cancel the result is 1000 + 3 - 1 = 1002, the
    // last.
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i] == cancel || m_buttons[i] == QLatin1String("Cancel"))
            return responseForButton(i);
    return responseForButton(int(m_buttons.size()) - 1);
}

int Alert::runModal() const
{
    return AlertPresenter::current().runModal(*this);
}

void Alert::show(std::function<void(int)> completion) const
{
    AlertPresenter::current().show(*this, std::move(completion));
}

Alert Alert::forError(const Error& error)
{
    Alert alert;
    alert.setAlertStyle(Style::Critical);
    alert.setMessageText(error.localizedDescription);
    return alert;
}

AlertPresenter& AlertPresenter::current()
{
    if (AlertPresenter* presenter = g_installed.load())
        return *presenter;
    static MessageBoxPresenter messageBox;
    return messageBox;
}

AlertPresenter* AlertPresenter::install(AlertPresenter* presenter)
{
    // Swapping in one atomic step returns the previous presenter, which a caller can pass back
    // later to restore it.
    return g_installed.exchange(presenter);
}

} // namespace platform::ui
