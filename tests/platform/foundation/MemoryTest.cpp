#include "platform/foundation/Memory.h"
#include "support/ManualClockFixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include <sys/mman.h>
#include <unistd.h>

using namespace platform::foundation;

namespace {

class Memory : public testsupport::ManualClockTest {};

constexpr std::size_t TableSize = 256 * 1024;

// Read-only data of the test program itself, large enough to span many pages.
constexpr auto makeTable()
{
    std::array<std::uint8_t, TableSize> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = std::uint8_t(i * 131 + 7);
    return table;
}
constexpr auto Table = makeTable();

std::uint64_t sum(const std::uint8_t* bytes, std::size_t size)
{
    return std::accumulate(bytes, bytes + size, std::uint64_t{0});
}

// Resident kB of the mapping that holds the address.
long residentKB(const void* address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && std::isxdigit(line[0]) && !std::isupper(line[0])) {
            bool ok = false;
            const auto from = line.left(dash).toULongLong(&ok, 16);
            const auto to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok, 16);
            inside = ok && from <= at && at < to;
        } else if (inside && line.startsWith("Rss:")) {
            return line.mid(4).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

} // namespace

TEST_F(Memory, UnwrittenCodeAndDataPagesGoBackAndReadTheSameAfter)
{
    const std::uint64_t expected = sum(Table.data(), Table.size());
    const long before = residentKB(Table.data());
    ASSERT_GE(before, long(TableSize / 1024));

    releaseFreeMemorySoon();
    clock.runPosted();

    EXPECT_LT(residentKB(Table.data()), before - long(TableSize / 1024) / 2);
    EXPECT_EQ(sum(Table.data(), Table.size()), expected);
}

TEST_F(Memory, PagesWrittenIntoAFileMappingStayWithWhatWasWritten)
{
    // A private mapping of a file, written and then made read-only (as the loader does with
    // relocated tables): its pages are our own and must keep what was written. Beside it a
    // mapping of the same file never written reads as the file after the release.
    char path[] = "/tmp/quillory-memtestXXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::unlink(path);
    const std::size_t size = 64 * 1024;
    std::vector<char> content(size, 'f');
    ASSERT_EQ(::write(fd, content.data(), size), ssize_t(size));
    auto* written = static_cast<char*>(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
    auto* clean = static_cast<const char*>(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
    ::close(fd);
    ASSERT_NE(written, MAP_FAILED);
    ASSERT_NE(clean, MAP_FAILED);
    std::memset(written, 'w', size);
    ASSERT_EQ(::mprotect(written, size, PROT_READ), 0);
    ASSERT_EQ(sum(reinterpret_cast<const std::uint8_t*>(clean), size), std::uint64_t('f') * size);

    releaseFreeMemorySoon();
    clock.runPosted();

    EXPECT_EQ(sum(reinterpret_cast<const std::uint8_t*>(written), size), std::uint64_t('w') * size);
    EXPECT_EQ(sum(reinterpret_cast<const std::uint8_t*>(clean), size), std::uint64_t('f') * size);
    ::munmap(written, size);
    ::munmap(const_cast<char*>(clean), size);
}
