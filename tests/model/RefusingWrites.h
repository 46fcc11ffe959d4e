#pragma once

#include "platform/foundation/Files.h"

#include <QByteArray>

#include <cerrno>

namespace modeltest {

// A disk that refuses the writes whose bytes hold `marker`, and takes every other.
class RefusingWrites final : public platform::foundation::FileWrites {
public:
    explicit RefusingWrites(QByteArray marker) : m_marker(std::move(marker)) {}
    ssize_t write(int fd, const void* data, std::size_t size) override
    {
        if (QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(size)).contains(m_marker)) {
            errno = EIO;
            return -1;
        }
        return FileWrites::write(fd, data, size);
    }

private:
    QByteArray m_marker;
};

} // namespace modeltest
