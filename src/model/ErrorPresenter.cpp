#include "model/ErrorPresenter.h"

#include "platform/foundation/SystemLog.h"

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

} // namespace quillory
