#pragma once

#include "platform/foundation/Workspace.h"

#include <QStringList>
#include <QUrl>

#include <optional>

namespace testsupport {

// Stands in for the desktop's workspace while alive: records what the program asks to
// open or reveal and answers with `failure` when one is set.
class RecordingWorkspace : public platform::foundation::Workspace {
public:
    RecordingWorkspace() : m_previous(setShared(this)) {}
    ~RecordingWorkspace() override { setShared(m_previous); }
    RecordingWorkspace(const RecordingWorkspace&) = delete;
    RecordingWorkspace& operator=(const RecordingWorkspace&) = delete;

    platform::Status openURL(const QUrl& url) override
    {
        openedURLs << url;
        return answer();
    }
    platform::Status reveal(const QString& filePath) override
    {
        revealed << filePath;
        return answer();
    }

    QList<QUrl> openedURLs;
    QStringList revealed;
    std::optional<platform::Error> failure;

private:
    platform::Status answer() const { return failure ? platform::Status(*failure) : platform::Status::success(); }
    platform::foundation::Workspace* m_previous;
};

} // namespace testsupport
