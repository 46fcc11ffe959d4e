#pragma once

#include <QString>

#include <functional>

namespace platform::foundation {

// A fresh version-4 UUID as upper-case 8-4-4-4-12 text.
QString makeUuidString();
// Replaces the generator (tests); an empty function restores the random one.
void setUuidGenerator(std::function<QString()> generator);

} // namespace platform::foundation
