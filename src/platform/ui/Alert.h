#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace platform::ui {

// A modal alert: a message, an informative text and buttons in the order added, the
// first answering 1000, the next 1001 and so on. What shows it is the installed
// `AlertPresenter`: QMessageBox in the program, a scripted double in tests.
class Alert {
public:
    enum class Style { Informational, Critical };
    static constexpr int FirstButtonReturn = 1000;
    // Answers of a non-modal alert besides its buttons: its window was closed, or there
    // was no display to show it on.
    static constexpr int ClosedResponse = 0;
    static constexpr int NotShownResponse = -1;

    Style alertStyle() const { return m_style; }
    void setAlertStyle(Style style) { m_style = style; }
    QString messageText() const { return m_message; }
    void setMessageText(const QString& text) { m_message = text; }
    QString informativeText() const { return m_informative; }
    void setInformativeText(const QString& text) { m_informative = text; }
    // The window's title; empty: the program's name.
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // Names the alert's window for accessibility (and for tests on the desktop).
    QString accessibilityIdentifier() const { return m_identifier; }
    void setAccessibilityIdentifier(const QString& identifier) { m_identifier = identifier; }

    void addButton(const QString& title) { m_buttons.append(title); }
    const QStringList& buttons() const { return m_buttons; }
    // The answer of button `index` (0 = first).
    static int responseForButton(int index) { return FirstButtonReturn + index; }
    // Return picks the first button; Escape or closing the window picks "Cancel", else
    // the last. An alert without buttons shows one "OK".
    int defaultResponse() const { return FirstButtonReturn; }
    int cancelResponse() const;

    // Runs a nested loop until a button is chosen; timers, the main queue and
    // notifications go on meanwhile. Returns the chosen button's answer.
    int runModal() const;
    // Shows the alert without blocking; `completion` runs once on the main thread, on a
    // later turn, with the chosen button's answer, ClosedResponse when the window was
    // closed (Escape too), or NotShownResponse when there was no display.
    void show(std::function<void(int response)> completion) const;

    // The standard presentation of an error: critical, its description as the message.
    static Alert forError(const Error& error);

private:
    Style m_style = Style::Informational;
    QString m_message;
    QString m_informative;
    QString m_title;
    QString m_identifier;
    QStringList m_buttons;
};

// Shows alerts. One production implementation over QMessageBox; tests install a double.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual int runModal(const Alert& alert) = 0;
    virtual void show(const Alert& alert, std::function<void(int response)> completion) = 0;

    static AlertPresenter& current();
    // Installs `presenter` (not owned); nullptr restores QMessageBox. Returns the previous one.
    static AlertPresenter* install(AlertPresenter* presenter);
};

// The program's presenter: QMessageBox. Without a display to show it on (no screen, or
// Qt's offscreen and minimal platforms) nothing is shown, the log says so, and the caller
// gets the cancel answer (or NotShownResponse). `onAnyScreen` shows it on whatever screen
// Qt has, the offscreen one too: for the presenter's own tests.
class MessageBoxPresenter final : public AlertPresenter {
public:
    explicit MessageBoxPresenter(bool onAnyScreen = false) : m_onAnyScreen(onAnyScreen) {}
    int runModal(const Alert& alert) override;
    void show(const Alert& alert, std::function<void(int response)> completion) override;

private:
    bool hasDisplay() const;
    bool m_onAnyScreen;
};

} // namespace platform::ui
