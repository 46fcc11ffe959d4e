#include "platform/graphics/QtCoordinates.h"

#include <gtest/gtest.h>

using namespace platform::graphics;

TEST(QtCoordinates, PlaceholderBuilds)
{
    EXPECT_EQ(QtCoordinates(100).toQt(Point(0, 0)), QPointF(0, 100));
}
