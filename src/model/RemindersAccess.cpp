/*
 * Decides whether timers may be kept as reminders, from an answer held in a small file or, failing
 * that, from a prompt. requestDecision reads the file first and asks only when it holds no answer,
 * while showAccessPrompt asks in any case. Both share one prompt and store the answer only when a
 * button was pressed. The file is read anew for each decision, so no answer is cached in the
 * object.
 */
#include "model/RemindersAccess.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SystemLog.h"
#include "platform/reminders/EventStore.h"
#include "platform/ui/Alert.h"

#include <QFile>

namespace quillory {

namespace foundation = platform::foundation;
using platform::ui::Alert;

namespace {

// The whole content of the answer file, newline included: rememberedAnswer tests for equality, so
// the bare word without its newline counts as unanswered.
const QByteArray kGranted = "granted\n";
const QByteArray kRefused = "refused\n";

// Closed and NoDisplay are separate from DontAllow because only the two buttons lead to a stored
// answer.
enum class Choice { Allow, DontAllow, Closed, NoDisplay };

// The prompt; `done` runs on main on a later turn.
void prompt(const QString& root, std::function<void(Choice)> done)
{
    const QString program = foundation::Bundle::main().displayName.value_or(QStringLiteral("Quillory"));
    Alert alert;
    alert.setTitle(QStringLiteral("Reminders access"));
    alert.setMessageText(QStringLiteral("%1 would like to keep its timers as reminders in %2.").arg(program, root));
    alert.setInformativeText(
        QStringLiteral("Other programs that read this folder, such as to-do lists and sync tools, will see and change them."));
    alert.setAccessibilityIdentifier(QStringLiteral("RemindersAccessPrompt"));
    // The order of these two calls fixes the numbers tested below: button 0 refuses and button 1
    // allows.
    alert.addButton(QStringLiteral("Don't Allow"));
    alert.addButton(QStringLiteral("Allow"));
    alert.show([done = std::move(done)](int response) {
        if (response == Alert::responseForButton(1))
            done(Choice::Allow);
        else if (response == Alert::responseForButton(0))
            done(Choice::DontAllow);
        else if (response == Alert::NotShownResponse)
            done(Choice::NoDisplay);
        else
            done(Choice::Closed);
    });
}

// Keeps an answer chosen in the prompt; a failure to keep it is only logged.
void keep(Choice choice)
{
    // Everything but Allow becomes a refusal here, so callers must filter out Closed and NoDisplay
    // beforehand.
    const auto answer = choice == Choice::Allow ? RemindersAccess::Answer::Granted : RemindersAccess::Answer::Refused;
    if (const platform::Status s = RemindersAccess::remember(answer); !s.ok())
        foundation::SystemLog::write(s.error().localizedDescription);
}

} // namespace

RemindersAccess::RemindersAccess(QString root) : m_root(std::move(root)) {}

QString RemindersAccess::answerPath()
{
    return foundation::Bundle::folder(foundation::Bundle::Folder::Config) + QStringLiteral("/reminders-access");
}

RemindersAccess::Answer RemindersAccess::rememberedAnswer()
{
    QFile file(answerPath());
    if (!file.open(QIODevice::ReadOnly))
        return Answer::Unanswered;
    // Both known texts are eight bytes long, so 64 bytes are enough to tell them from longer
    // content.
    const QByteArray text = file.read(64);
    if (text == kGranted)
        return Answer::Granted;
    if (text == kRefused)
        return Answer::Refused;
    return Answer::Unanswered;
}

platform::Status RemindersAccess::remember(Answer answer)
{
    // Forgetting the answer means removing the file. If there was none, remove fails but exists is
    // false as well, and that counts as success.
    if (answer == Answer::Unanswered)
        return QFile::remove(answerPath()) || !QFile::exists(answerPath())
            ? platform::Status::success()
            : platform::Status(platform::Error::make(QStringLiteral("io.tessaly.Quillory.reminders"), 1,
                                                     QStringLiteral("The reminders access answer could not be removed.")));
    // The folder has to be there before the file; if it can't be made, that error is returned and
    // nothing is written.
    if (const platform::Status made = foundation::makePrivateFolder(
            foundation::Bundle::folder(foundation::Bundle::Folder::Config));
        !made.ok())
        return made;
    return foundation::writeFileAtomically(answerPath(), answer == Answer::Granted ? kGranted : kRefused);
}

// A remembered answer completes inside this call, an unanswered request only once the prompt is
// done, so callers must cope with both timings.
void RemindersAccess::requestDecision(Completion completion)
{
    switch (rememberedAnswer()) {
    case Answer::Granted:
        completion({true, std::nullopt});
        return;
    case Answer::Refused:
        completion({false, std::nullopt});
        return;
    case Answer::Unanswered:
        break;
    }
    // Captures the completion but not `this`, so the prompt may outlast the object that asked.
    prompt(m_root, [completion = std::move(completion)](Choice choice) {
        switch (choice) {
        case Choice::Allow:
        case Choice::DontAllow:
            // Kept before the completion runs, so that a further request made from within it finds
            // the answer in the file instead of prompting again, provided the write succeeded.
            keep(choice);
            completion({choice == Choice::Allow, std::nullopt});
            return;
        case Choice::Closed:
            completion({false, std::nullopt});
            return;
        case Choice::NoDisplay:
            // The error tells the caller that nobody could be asked, whereas a closed prompt is a
            // plain refusal.
            completion({false, platform::Error::make(QStringLiteral("io.tessaly.Quillory.reminders"), 2,
                                                     QStringLiteral("There is no display to ask for access to reminders on."))});
            return;
        }
    });
}

void RemindersAccess::showAccessPrompt(const QString& root, std::function<void(Answer)> done)
{
    prompt(root, [done = std::move(done)](Choice choice) {
        if (choice == Choice::Allow || choice == Choice::DontAllow)
            keep(choice);
        // Read back from the file, not derived from the choice: after a closed prompt this is the
        // earlier answer, and after a failed write it is whatever the file still holds.
        if (done)
            done(rememberedAnswer());
    });
}

void RemindersAccess::showAccessPrompt(std::function<void(Answer)> done)
{
    showAccessPrompt(platform::reminders::EventStore::defaultRoot(), std::move(done));
}

} // namespace quillory
