#pragma once

#include "platform/foundation/Files.h"

#include <cerrno>
#include <cstddef>
#include <limits>
#include <unistd.h>

namespace testsupport {

// A disk that takes `limit` bytes and then fails every write with ENOSPC, or whose
// flush fails; installed as the atomic writer's device while it lives.
class FailingDevice : public platform::foundation::FileWrites {
public:
    static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

    explicit FailingDevice(std::size_t limit, bool failFlush = false)
        : m_left(limit)
        , m_failFlush(failFlush)
        , m_previous(platform::foundation::setFileWrites(this))
    {
    }
    ~FailingDevice() override { platform::foundation::setFileWrites(m_previous); }
    FailingDevice(const FailingDevice&) = delete;
    FailingDevice& operator=(const FailingDevice&) = delete;

    ssize_t write(int fd, const void* data, std::size_t size) override
    {
        if (m_left == 0) {
            errno = ENOSPC;
            return -1;
        }
        const std::size_t now = size < m_left ? size : m_left;
        const ssize_t written = ::write(fd, data, now);
        if (written > 0 && m_left != unlimited)
            m_left -= std::size_t(written);
        return written;
    }
    int fsync(int fd) override
    {
        if (m_failFlush) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    }

private:
    std::size_t m_left;
    bool m_failFlush;
    platform::foundation::FileWrites* m_previous;
};

} // namespace testsupport
