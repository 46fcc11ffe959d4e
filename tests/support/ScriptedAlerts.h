#pragma once

// Stands in for the alert presenter while it lives: records every alert shown and
// answers as scripted. A scripted answer may carry a step that runs while the alert is
// up (inside its nested loop), before it answers.
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Alert.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace quillory::test {

class ScriptedAlerts final : public platform::ui::AlertPresenter {
public:
    struct Shown {
        platform::ui::Alert::Style style;
        QString messageText;
        QString informativeText;
        QString title;
        bool modal = true;
        QString accessibilityIdentifier;
        QStringList buttons;
        int answer = 0;
    };

    ScriptedAlerts() : m_previous(platform::ui::AlertPresenter::install(this)) {}
    ~ScriptedAlerts() override
    {
        platform::ui::AlertPresenter::install(m_previous);
        EXPECT_TRUE(m_script.empty()) << m_script.size() << " scripted answer(s) left unused";
    }
    ScriptedAlerts(const ScriptedAlerts&) = delete;
    ScriptedAlerts& operator=(const ScriptedAlerts&) = delete;

    // The next alert answers `response` (1000 = first button), after `whileShown` ran.
    void answer(int response, std::function<void()> whileShown = {})
    {
        m_script.push_back({response, std::move(whileShown), {}});
    }
    // The next alert answers as the button of that title.
    void choose(const QString& title, std::function<void()> whileShown = {})
    {
        m_script.push_back({0, std::move(whileShown), title});
    }
    // The next alert is dismissed with Escape (a non-modal one: closed).
    void escape(std::function<void()> whileShown = {}) { m_script.push_back({-1, std::move(whileShown), {}}); }
    // The next non-modal alert finds no display.
    void noDisplay() { m_script.push_back({platform::ui::Alert::NotShownResponse, {}, {}, true}); }

    const std::vector<Shown>& shown() const { return m_shown; }
    // True while a scripted step runs inside an alert.
    bool isShowing() const { return m_showing; }

    int runModal(const platform::ui::Alert& alert) override
    {
        Step step = nextStep();
        const std::size_t index = record(alert, true);
        m_showing = true;
        if (step.whileShown)
            step.whileShown();
        m_showing = false;
        // Escape on a modal alert picks its cancel button.
        const int response = answerOf(step, alert, alert.cancelResponse());
        m_shown[index].answer = response;
        return response;
    }

    // Non-modal: recorded at once, answered on a later turn of the main queue.
    void show(const platform::ui::Alert& alert, std::function<void(int)> completion) override
    {
        Step step = nextStep();
        const std::size_t index = record(alert, false);
        // Escape closes a non-modal alert unanswered.
        const int response = answerOf(step, alert, platform::ui::Alert::ClosedResponse);
        m_shown[index].answer = response;
        platform::foundation::MainQueue::async([this, step = std::move(step), response, completion] {
            m_showing = true;
            if (step.whileShown)
                step.whileShown();
            m_showing = false;
            completion(response);
        });
    }

private:
    struct Step {
        int response = 0;
        std::function<void()> whileShown;
        QString title;
        bool notShown = false;
    };
    Step nextStep()
    {
        Step step;
        if (!m_script.empty()) {
            step = std::move(m_script.front());
            m_script.pop_front();
        } else {
            // Unscripted: dismissed, as a user pressing Escape would.
            step.response = -1;
        }
        return step;
    }
    std::size_t record(const platform::ui::Alert& alert, bool modal)
    {
        m_shown.push_back({alert.alertStyle(), alert.messageText(), alert.informativeText(), alert.title(), modal,
                           alert.accessibilityIdentifier(), alert.buttons(), 0});
        return m_shown.size() - 1;
    }
    static int answerOf(const Step& step, const platform::ui::Alert& alert, int escaped)
    {
        if (!step.title.isEmpty()) {
            const int at = int(alert.buttons().indexOf(step.title));
            EXPECT_GE(at, 0) << "no button " << step.title.toStdString();
            return platform::ui::Alert::responseForButton(at < 0 ? 0 : at);
        }
        if (step.response < 0 && !step.notShown)
            return escaped;
        return step.response;
    }

    platform::ui::AlertPresenter* m_previous = nullptr;
    std::deque<Step> m_script;
    std::vector<Shown> m_shown;
    bool m_showing = false;
};

} // namespace quillory::test
