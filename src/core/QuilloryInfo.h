#pragma once

#include <QString>

namespace quillory {

// The program's name and version text, read from the bundle facts on every call.
class QuilloryInfo {
public:
    QuilloryInfo() = delete;

    // The bundle name + " for Linux"; empty when the bundle has no name.
    static QString appName();
    // "Version <short> (<build>)"; empty unless both are known.
    static QString versionString();
};

} // namespace quillory
