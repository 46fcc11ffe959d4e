#pragma once

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

namespace testsupport {

// Installs a manual clock for one test; a failing test cannot leak it. A task still
// scheduled when the test's objects are gone is a timer nobody stopped: the test fails.
class ManualClockTest : public ::testing::Test {
protected:
    ~ManualClockTest() override
    {
        EXPECT_EQ(clock.pendingTaskCount(), 0u) << "tasks left on the test's clock at its end";
    }

    platform::foundation::ManualClock clock;

private:
    platform::foundation::ScopedClock m_scope{clock};
};

} // namespace testsupport
