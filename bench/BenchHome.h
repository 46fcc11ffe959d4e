#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

// A HOME and XDG folders of the benchmark's own, made before the application object, so a
// run never reads or writes the user's files; removed when the run ends.
class BenchHome {
public:
    BenchHome() : m_dir(QDir::tempPath() + QStringLiteral("/quillory-bench-XXXXXX"))
    {
        const QByteArray root = m_dir.path().toUtf8();
        ::setenv("HOME", root.constData(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
        ::setenv("XDG_STATE_HOME", (root + "/state").constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

private:
    QTemporaryDir m_dir;
};
