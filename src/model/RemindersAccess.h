#pragma once

#include "platform/reminders/AccessAuthority.h"

#include <QString>

#include <functional>

namespace quillory {

// Whether the program may keep its timers in the reminder lists: the user's answer,
// remembered in $XDG_CONFIG_HOME/io.tessaly.Quillory/reminders-access (outside the
// defaults, so that resetting them does not grant anything). While unanswered, a request
// shows a non-modal prompt "Reminders access" naming the program and the lists' folder.
// "Allow" and "Don't Allow" are remembered for every later store; closing the prompt
// refuses this request only; without a display the request is refused with an error.
class RemindersAccess final : public platform::reminders::AccessAuthority {
public:
    enum class Answer { Unanswered, Granted, Refused };

    explicit RemindersAccess(QString root);

    static QString answerPath();
    // A missing or damaged file is unanswered.
    static Answer rememberedAnswer();
    static platform::Status remember(Answer answer);

    void requestDecision(Completion completion) override;

    // Asks again, whatever was answered before, and changes only the remembered answer
    // (a closed prompt leaves it). `done` gets the answer remembered afterwards.
    static void showAccessPrompt(const QString& root, std::function<void(Answer)> done = {});
    static void showAccessPrompt(std::function<void(Answer)> done = {});

private:
    QString m_root;
};

} // namespace quillory
