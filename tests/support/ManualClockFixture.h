#pragma once

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

namespace testsupport {

// Installs a manual clock for one test; a failing test cannot leak it.
class ManualClockTest : public ::testing::Test {
protected:
    platform::foundation::ManualClock clock;

private:
    platform::foundation::ScopedClock m_scope{clock};
};

} // namespace testsupport
