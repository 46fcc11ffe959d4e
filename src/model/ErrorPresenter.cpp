/*
 * Sends an error to the installed presenter, or to the system log while none is installed. Callers
 * go through current(), and install() swaps the target in one atomic step. The alert version adds
 * the failure reason and a note about the store file when the error carries them, and returns only
 * after the modal alert ends.
 */
#include "model/ErrorPresenter.h"

#include "platform/foundation/Localized.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/Alert.h"

#include <atomic>

namespace quillory {

namespace {

class LogPresenter final : public ErrorPresenter {
public:
    void presentError(const platform::Error& error) override
    {
        platform::foundation::SystemLog::write(QStringLiteral("Error: ") + error.toString());
    }
};

// Not owned: whoever installed a presenter must replace it before destroying it, since current()
// hands out this pointer.
std::atomic<ErrorPresenter*> g_installed{nullptr};

} // namespace

ErrorPresenter& ErrorPresenter::current()
{
    if (ErrorPresenter* presenter = g_installed.load())
        return *presenter;
    static LogPresenter log;
    return log;
}

ErrorPresenter* ErrorPresenter::install(ErrorPresenter* presenter)
{
    return g_installed.exchange(presenter);
}

QString ErrorPresenter::storeFileLeftAsItWas(const platform::Error& error)
{
    const QString path = error.userInfo.value(storeFileKey).toString();
    // An error without the key and one with an empty path both end here, so no sentence with an
    // empty file name is shown.
    if (path.isEmpty())
        return {};
    return platform::foundation::formatLocalized(
        platform::foundation::localized("The file “%@” was left as it was.", "Store error alert informative text"), {path});
}

void AlertErrorPresenter::presentError(const platform::Error& error)
{
    platform::ui::Alert alert = platform::ui::Alert::forError(error);
    QStringList informative;
    if (!error.failureReason.isEmpty())
        informative << error.failureReason;
    if (const QString note = storeFileLeftAsItWas(error); !note.isEmpty())
        informative << note;
    // With a reason and a note, a blank line separates them; with only one, no separator appears.
    alert.setInformativeText(informative.join(QStringLiteral("\n\n")));
    alert.setAccessibilityIdentifier(QStringLiteral("StoreErrorWindow"));
    alert.addButton(platform::foundation::localized("OK", "Store error alert button"));
    alert.runModal();
}

} // namespace quillory
