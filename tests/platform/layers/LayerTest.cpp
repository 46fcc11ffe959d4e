/*
 * Checks a layer's geometry and its place in the tree without drawing anything. The geometry tests
 * set bounds, position, anchor and scale and compare the frame that follows from them, so a setter
 * that disturbs another value shows up. The tree tests build small hierarchies and look at
 * sublayer order, superlayer links, lifetimes and conversion between coordinate spaces. Each test
 * makes its own layers, so none depends on another having run.
 */
#include "platform/layers/Layer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::graphics;
using namespace platform::layers;

TEST(Layer, FrameDerivesFromPositionAnchorAndBounds)
{
    auto l = Layer::make();
    l->setBounds({0, 0, 40, 20});
    l->setPosition({100, 50});
    // The anchor starts in the middle, so the origin is the position less half the size: 100 - 20
    // = 80 and 50 - 10 = 40.
    EXPECT_EQ(l->frame(), Rect(80, 40, 40, 20));
    l->setAnchorPoint({0, 0});
    EXPECT_EQ(l->frame(), Rect(100, 50, 40, 20));
    l->setFrame({10, 20, 30, 40});
    EXPECT_EQ(l->position(), Point(10, 20));
    EXPECT_EQ(l->bounds(), Rect(0, 0, 30, 40));
    // A plain anchor change leaves the position at (10, 20), so it is the frame that shifts.
    l->setAnchorPoint({0.5, 0.5});
    l->setScale(2, 2);
    EXPECT_EQ(l->frame(), Rect(-20, -20, 60, 80)); // scaled about the anchor at (10, 20)
}

TEST(Layer, AdjustedAnchorPointMovesOnlyThePosition)
{
    struct Case {
        const char* name;
        Point scale;
        Point newAnchor;
    };
    const Case cases[] = {
        {"unchanged anchor", {1, 1}, {0.5, 0.5}},
        {"untransformed to the corner", {1, 1}, {0, 0}},
        {"untransformed to the top right", {1, 1}, {1, 1}},
        {"scaled 0.5", {0.5, 0.5}, {0, 0}},
        {"scaled 0.5 to the top", {0.5, 0.5}, {0.5, 1}},
        {"mirrored", {-1, 2}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = Layer::make();
        l->setBounds({0, 0, 40, 20});
        l->setPosition({100, 50});
        l->setScale(c.scale);
        const Rect before = l->frame();
        // The position must move by the anchor's change times bounds and scale. Mirrored: (0.5,
        // -0.5) × (40, 20) × (-1, 2) = (-20, -20), taking it from (100, 50) to (80, 30).
        l->setAdjustedAnchorPoint(c.newAnchor);
        EXPECT_EQ(l->anchorPoint(), c.newAnchor);
        EXPECT_EQ(l->bounds(), Rect(0, 0, 40, 20)); // never resized
        EXPECT_EQ(l->scale(), c.scale);
        const Rect after = l->frame();
        EXPECT_NEAR(after.x(), before.x(), 1e-9);
        EXPECT_NEAR(after.y(), before.y(), 1e-9);
        EXPECT_NEAR(after.width(), before.width(), 1e-9);
        EXPECT_NEAR(after.height(), before.height(), 1e-9);
    }
    // The scaled layer's new position: the old one plus Δanchor × bounds, halved.
    auto l = Layer::make();
    l->setBounds({0, 0, 40, 20});
    l->setPosition({100, 50});
    l->setScale(0.5, 0.5);
    l->setAdjustedAnchorPoint({0, 0});
    EXPECT_EQ(l->position(), Point(90, 45));
}

TEST(Layer, SublayerOrderInsertionAndWeakHandles)
{
    auto root = Layer::make();
    auto a = Layer::make(), b = Layer::make(), c = Layer::make();
    root->addSublayer(a);
    root->addSublayer(b);
    root->insertSublayerBelow(c, b.get());
    EXPECT_EQ(root->sublayers(), (std::vector<LayerPtr>{a, c, b}));
    root->insertSublayer(b, 0);
    EXPECT_EQ(root->sublayers(), (std::vector<LayerPtr>{b, a, c}));
    // The place is relative to the list without b: {a, c} remains, and b goes in after c. An index
    // taken before the removal would lie past the end.
    root->insertSublayerAbove(b, c.get());
    EXPECT_EQ(root->sublayers(), (std::vector<LayerPtr>{a, c, b}));

    auto other = Layer::make();
    other->addSublayer(a); // moving a layer takes it from its old superlayer
    EXPECT_EQ(a->superlayer(), other.get());
    EXPECT_EQ(root->sublayers().size(), 2u);
    a->addSublayer(other); // a cycle is refused
    EXPECT_EQ(other->superlayer(), nullptr);

    // Once root lets go of c, the local pointer is its last owner, so the weak handle must come
    // back empty after the reset.
    WeakLayer weak = c;
    c->removeFromSuperlayer();
    EXPECT_EQ(c->superlayer(), nullptr);
    c.reset();
    EXPECT_EQ(weak.lock(), nullptr);

    auto child = Layer::make();
    {
        auto parent = Layer::make();
        parent->addSublayer(child);
    }
    EXPECT_EQ(child->superlayer(), nullptr); // a dead superlayer is not reachable
}

TEST(Layer, ConvertsPointsThroughTheTree)
{
    auto root = Layer::make();
    root->setAnchorPoint({0, 0});
    root->setBounds({0, 0, 200, 200});
    auto child = Layer::make();
    child->setAnchorPoint({0, 0});
    child->setFrame({50, 20, 100, 100});
    root->addSublayer(child);
    auto grandchild = Layer::make();
    grandchild->setAnchorPoint({0, 0});
    grandchild->setFrame({10, 10, 10, 10});
    child->addSublayer(grandchild);
    // With anchors at the corner and no scale, the frame origins simply add up: (1, 2) + (10, 10)
    // + (50, 20) = (61, 32).
    EXPECT_EQ(grandchild->convertPoint({1, 2}, root.get()), Point(61, 32));
    EXPECT_EQ(root->convertPoint({61, 32}, grandchild.get()), Point(1, 2));
    EXPECT_EQ(grandchild->convertRect({0, 0, 10, 10}, nullptr), Rect(60, 30, 10, 10));
}

TEST(Layer, SetTransformSplitsIntoComponents)
{
    auto l = Layer::make();
    const AffineTransform t = AffineTransform::scale(2, 3).concatenated(AffineTransform::rotation(0.5)).concatenated(AffineTransform::translation(4, 5));
    l->setTransform(t);
    EXPECT_NEAR(l->scale().x, 2, 1e-12);
    EXPECT_NEAR(l->scale().y, 3, 1e-12);
    EXPECT_NEAR(l->rotation(), 0.5, 1e-12);
    EXPECT_EQ(l->translation(), Point(4, 5));
    // Correct components could still be put together in the wrong order, so the rebuilt transform
    // is compared with the original on a point too.
    const Point p = l->transform().map({1, 1});
    EXPECT_NEAR(p.x, t.map({1, 1}).x, 1e-12);
    EXPECT_NEAR(p.y, t.map({1, 1}).y, 1e-12);
}
