/*
 * Checks how operatingSystemName gets a display name from os-release files. The tests write small
 * files to a temporary folder and pass their paths in, so the results do not depend on the
 * machine, apart from one last call without arguments.
 */
#include "platform/foundation/Bundle.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::foundation::Bundle::operatingSystemName;

namespace {

QString fixture(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

} // namespace

TEST(BundleTest, OperatingSystemNameFromOsRelease)
{
    QTemporaryDir dir;
    struct Case { QByteArray text; QString name; };
    // The escaped case holds backslashes before quotes, a dollar sign, a backslash and backticks;
    // each pair must give the second character alone. A missing or empty PRETTY_NAME gives Linux,
    // even when NAME is set.
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         QStringLiteral("Debian GNU/Linux 12 (bookworm)")},
        {"PRETTY_NAME='Single quoted 1.0'\n", QStringLiteral("Single quoted 1.0")},
        {"PRETTY_NAME=Bare\n", QStringLiteral("Bare")},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\$5 \\\\ \\`x\\`\"\n", QStringLiteral("Say \"hi\" $5 \\ `x`")},
        {"PRETTY_NAME=\"1 &cc=x@y\"\n", QStringLiteral("1 &cc=x@y")},
        {"NAME=Nameless\n", QStringLiteral("Linux")},
        {"PRETTY_NAME=\"\"\n", QStringLiteral("Linux")},
        {"", QStringLiteral("Linux")},
    };
    int index = 0;
    for (const Case& c : cases) {
        // The index gives each case its own file, from os-release-0 upward.
        const QString path = fixture(dir, QStringLiteral("os-release-%1").arg(index++), c.text);
        EXPECT_EQ(operatingSystemName({path}), c.name) << c.text.constData();
    }
}

TEST(BundleTest, TheFirstFileThatExistsIsUsedAlone)
{
    QTemporaryDir dir;
    const QString etc = dir.filePath(QStringLiteral("etc-os-release"));
    const QString usr = fixture(dir, QStringLiteral("usr-os-release"), "PRETTY_NAME=\"From usr/lib\"\n");
    EXPECT_EQ(operatingSystemName({etc, usr}), QStringLiteral("From usr/lib")) << "only /usr/lib";
    // Now the first path exists but lacks the key. The answer must be Linux and not the name in
    // the second file, so the two are never merged.
    fixture(dir, QStringLiteral("etc-os-release"), "ID=custom\n");
    EXPECT_EQ(operatingSystemName({etc, usr}), QStringLiteral("Linux")) << "/etc exists without the key";
    EXPECT_EQ(operatingSystemName({dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))}),
              QStringLiteral("Linux"));
    EXPECT_FALSE(operatingSystemName().isEmpty());
}
