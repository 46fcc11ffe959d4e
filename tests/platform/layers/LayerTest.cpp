#include "platform/layers/Layer.h"

#include <gtest/gtest.h>

using namespace platform::layers;

TEST(Layer, PlaceholderBuilds)
{
    auto l = Layer::make();
    l->setFrame({10, 20, 30, 40});
    EXPECT_EQ(l->frame(), platform::graphics::Rect(10, 20, 30, 40));
}
