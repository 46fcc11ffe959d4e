#include "platform/foundation/SystemLog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <random>

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::EdgeInsets;
using platform::graphics::Rect;
using platform::graphics::Size;

namespace {

// Captures the system log for one test.
class LogCapture {
public:
    LogCapture()
    {
        m_previous = platform::foundation::SystemLog::setSink([this](const QString& line) { lines << line; });
    }
    ~LogCapture() { platform::foundation::SystemLog::setSink(m_previous); }
    QStringList lines;

private:
    platform::foundation::SystemLog::Sink m_previous;
};

// The subview is the first item and the insets are its distances from the edges
// (leading/trailing, so right to left the left inset lies on the right).
void pinWithInsets(View& view, View& subview, const EdgeInsets& inset)
{
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    subview.setTranslatesAutoresizingMaskIntoConstraints(false);
    Constraint::activate({
        subview.topAnchor().constraintEqualTo(view.topAnchor(), inset.top),
        subview.leadingAnchor().constraintEqualTo(view.leadingAnchor(), inset.left),
        subview.bottomAnchor().constraintEqualTo(view.bottomAnchor(), -inset.bottom),
        subview.trailingAnchor().constraintEqualTo(view.trailingAnchor(), -inset.right),
    });
}

struct InsetCase {
    EdgeInsets inset;
    LayoutDirection direction;
    Rect expected;
};

class InsetLayout : public ::testing::TestWithParam<InsetCase> {};

TEST_P(InsetLayout, PlacesSubviewInsideTheInsets)
{
    const InsetCase& c = GetParam();
    View root(Rect(0, 0, 100, 50));
    root.setUserInterfaceLayoutDirection(c.direction);
    View& sub = root.addSubview(std::make_unique<View>());
    pinWithInsets(root, sub, c.inset);
    root.layoutSubtreeIfNeeded();
    EXPECT_EQ(sub.frame(), c.expected);
    EXPECT_FALSE(root.translatesAutoresizingMaskIntoConstraints());
    EXPECT_FALSE(sub.translatesAutoresizingMaskIntoConstraints());
    EXPECT_EQ(root.frame(), Rect(0, 0, 100, 50));
}

INSTANTIATE_TEST_SUITE_P(Cases, InsetLayout,
    ::testing::Values(InsetCase{EdgeInsets(), LayoutDirection::LeftToRight, Rect(0, 0, 100, 50)},
        InsetCase{EdgeInsets(), LayoutDirection::RightToLeft, Rect(0, 0, 100, 50)},
        InsetCase{EdgeInsets(1, 2, 3, 4), LayoutDirection::LeftToRight, Rect(2, 3, 94, 46)},
        InsetCase{EdgeInsets(1, 2, 3, 4), LayoutDirection::RightToLeft, Rect(4, 3, 94, 46)}));

TEST(ConstraintAnchors, MixingLeadingWithLeftIsRefusedWithALogLine)
{
    LogCapture log;
    View root(Rect(0, 0, 100, 50));
    View& sub = root.addSubview(std::make_unique<View>(Rect(5, 5, 10, 10)));
    sub.setTranslatesAutoresizingMaskIntoConstraints(false);

    const auto mixed = sub.leadingAnchor().constraintEqualTo(root.leftAnchor(), 20);
    ASSERT_TRUE(mixed);
    EXPECT_FALSE(mixed->isValid());
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("leading/trailing"))) << log.lines[0].toStdString();

    mixed->setActive(true);
    EXPECT_FALSE(mixed->isActive());
    EXPECT_TRUE(sub.constraints().empty());
    root.layoutSubtreeIfNeeded();
    EXPECT_EQ(sub.frame(), Rect(5, 5, 10, 10));
}

TEST(ConstraintAnchors, GeneralFactoryRefusesOtherAxesAndConstantPositions)
{
    LogCapture log;
    View root(Rect(0, 0, 100, 50));
    View& sub = root.addSubview(std::make_unique<View>());
    EXPECT_FALSE(Constraint::make(&sub, LayoutAttribute::Top, LayoutRelation::Equal, &root, LayoutAttribute::Left, 1, 0)->isValid());
    EXPECT_FALSE(Constraint::make(&sub, LayoutAttribute::Width, LayoutRelation::Equal, &root, LayoutAttribute::CenterX, 1, 0)->isValid());
    EXPECT_FALSE(Constraint::make(&sub, LayoutAttribute::Leading, LayoutRelation::Equal, nullptr, LayoutAttribute::NotAnAttribute, 1, 3)->isValid());
    EXPECT_EQ(log.lines.size(), 3);

    // Width against height is a valid aspect relation; a constant width has no second item.
    EXPECT_TRUE(Constraint::make(&sub, LayoutAttribute::Width, LayoutRelation::Equal, &sub, LayoutAttribute::Height, 2, 0)->isValid());
    const auto width = sub.widthAnchor().constraintEqualToConstant(14.0);
    EXPECT_TRUE(width->isValid());
    EXPECT_EQ(width->secondItem(), nullptr);
    EXPECT_EQ(width->secondAttribute(), LayoutAttribute::NotAnAttribute);
    EXPECT_EQ(width->multiplier(), 1.0);
    EXPECT_FALSE(width->isActive());
    EXPECT_EQ(log.lines.size(), 3);
}

TEST(ConstraintLayout, ConstantChangesAndDeactivationRelayout)
{
    View root(Rect(0, 0, 200, 100));
    View& sub = root.addSubview(std::make_unique<View>());
    sub.setTranslatesAutoresizingMaskIntoConstraints(false);
    const auto left = sub.leftAnchor().constraintEqualTo(root.leftAnchor(), 10);
    const auto top = sub.topAnchor().constraintEqualTo(root.topAnchor(), 10);
    const auto width = sub.widthAnchor().constraintEqualToConstant(50);
    const auto height = sub.heightAnchor().constraintEqualToMultiplied(root.heightAnchor(), 0.5);
    Constraint::activate({left, top, width, height});
    root.layoutSubtreeIfNeeded();
    EXPECT_EQ(sub.frame(), Rect(10, 40, 50, 50));

    left->setConstant(30);
    top->setConstant(0);
    EXPECT_TRUE(root.needsLayout());
    root.layoutSubtreeIfNeeded();
    EXPECT_EQ(sub.frame(), Rect(30, 50, 50, 50));

    // Without its width constraint the view keeps the size it had.
    width->setActive(false);
    root.layoutSubtreeIfNeeded();
    EXPECT_EQ(sub.frame(), Rect(30, 50, 50, 50));
}

// A view with an intrinsic size; hugging and compression resistance hold it there.
class SizedView : public View {
public:
    explicit SizedView(Size intrinsic) : m_intrinsic(intrinsic) {}
    Size intrinsicContentSize() const override { return m_intrinsic; }
    void setIntrinsic(Size s)
    {
        m_intrinsic = s;
        invalidateIntrinsicContentSize();
    }

private:
    Size m_intrinsic;
};

TEST(ConstraintLayout, IntrinsicSizesHugAndResistCompression)
{
    View root(Rect(0, 0, 100, 20));
    auto& a = root.addSubview(std::make_unique<SizedView>(Size(30, 20)));
    auto& b = root.addSubview(std::make_unique<SizedView>(Size(30, 20)));
    for (View* v : {static_cast<View*>(&a), static_cast<View*>(&b)}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        Constraint::activate({v->topAnchor().constraintEqualTo(root.topAnchor()), v->bottomAnchor().constraintEqualTo(root.bottomAnchor())});
    }
    // [a][b] filling the root: the one hugging less grows.
    Constraint::activate({a.leadingAnchor().constraintEqualTo(root.leadingAnchor()), b.leadingAnchor().constraintEqualTo(a.trailingAnchor()),
        b.trailingAnchor().constraintEqualTo(root.trailingAnchor())});
    a.setContentHuggingPriority(LayoutPriority::defaultHigh, LayoutOrientation::Horizontal);
    root.layoutSubtreeIfNeeded();
    EXPECT_EQ(a.frame(), Rect(0, 0, 30, 20));
    EXPECT_EQ(b.frame(), Rect(30, 0, 70, 20));

    // Too little room: the one resisting compression less gives way.
    root.setFrameSize(Size(50, 20));
    b.setContentCompressionResistancePriority(LayoutPriority::defaultLow + 1, LayoutOrientation::Horizontal);
    root.layoutSubtreeIfNeeded();
    EXPECT_EQ(a.frame(), Rect(0, 0, 30, 20));
    EXPECT_EQ(b.frame(), Rect(30, 0, 20, 20));

    // A changed intrinsic size is picked up.
    root.setFrameSize(Size(100, 20));
    a.setIntrinsic(Size(60, 20));
    root.layoutSubtreeIfNeeded();
    EXPECT_EQ(a.frame(), Rect(0, 0, 60, 20));
    EXPECT_EQ(b.frame(), Rect(60, 0, 40, 20));
}

TEST(ConstraintLayout, RequiredConflictIsBrokenDeterministicallyAndLogged)
{
    LogCapture log;
    View root(Rect(0, 0, 100, 100));
    View& sub = root.addSubview(std::make_unique<View>());
    sub.setTranslatesAutoresizingMaskIntoConstraints(false);
    sub.setIdentifier(QStringLiteral("box"));
    const auto second = sub.widthAnchor().constraintEqualToConstant(60);
    Constraint::activate({sub.leftAnchor().constraintEqualTo(root.leftAnchor()), sub.topAnchor().constraintEqualTo(root.topAnchor()),
        sub.heightAnchor().constraintEqualToConstant(10), sub.widthAnchor().constraintEqualToConstant(40), second});
    for (int round = 0; round < 2; ++round) {
        log.lines.clear();
        sub.setNeedsLayout();
        root.layoutSubtreeIfNeeded();
        EXPECT_EQ(sub.frame().width(), 40);
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].contains(QStringLiteral("box.width == 60"))) << log.lines[0].toStdString();
    }
    // New constants, as a kept solver takes them: agreeing, conflicting again, agreeing
    // again. The first constraint still wins, and only the passes that leave one out say so.
    for (const double width : {40.0, 40.0, 50.0, 50.0, 40.0}) {
        log.lines.clear();
        second->setConstant(width);
        sub.setNeedsLayout();
        root.layoutSubtreeIfNeeded();
        EXPECT_EQ(sub.frame(), Rect(0, 90, 40, 10)) << width;
        if (width == 40) {
            EXPECT_TRUE(log.lines.isEmpty()) << width;
        } else {
            ASSERT_EQ(log.lines.size(), 1) << width;
            EXPECT_TRUE(log.lines[0].contains(QStringLiteral("box.width == 50"))) << log.lines[0].toStdString();
        }
    }
}

TEST(ConstraintLayout, FittingSizeComesFromContent)
{
    View root;
    root.setTranslatesAutoresizingMaskIntoConstraints(false);
    auto& label = root.addSubview(std::make_unique<SizedView>(Size(80, 17)));
    label.setTranslatesAutoresizingMaskIntoConstraints(false);
    Constraint::activate({label.leadingAnchor().constraintEqualTo(root.leadingAnchor(), 20),
        label.trailingAnchor().constraintEqualTo(root.trailingAnchor(), -20), label.topAnchor().constraintEqualTo(root.topAnchor(), 8),
        label.bottomAnchor().constraintEqualTo(root.bottomAnchor(), -8)});
    EXPECT_EQ(root.fittingSize(), Size(120, 33));
}

TEST(ConstraintLayout, DestroyedViewTakesItsConstraintsAlong)
{
    View root(Rect(0, 0, 100, 100));
    auto child = std::make_unique<View>();
    View& sub = root.addSubview(std::move(child));
    sub.setTranslatesAutoresizingMaskIntoConstraints(false);
    const auto c = sub.widthAnchor().constraintEqualTo(root.widthAnchor());
    c->setActive(true);
    EXPECT_EQ(root.constraints().size(), 1u);
    auto removed = sub.removeFromSuperview();
    // Leaving the tree drops the constraint that tied it to the old superview.
    EXPECT_FALSE(c->isActive());
    EXPECT_TRUE(root.constraints().empty());

    // A tree going away leaves the constraints its caller kept inactive and itemless.
    auto tree = std::make_unique<View>(Rect(0, 0, 50, 50));
    View& x = tree->addSubview(std::make_unique<View>());
    View& y = tree->addSubview(std::make_unique<View>());
    const auto d = x.widthAnchor().constraintEqualTo(y.widthAnchor());
    d->setActive(true);
    tree.reset();
    EXPECT_FALSE(d->isActive());
    EXPECT_EQ(d->firstItem(), nullptr);
    EXPECT_EQ(d->secondItem(), nullptr);
    d->setConstant(4);
    d->setActive(true);
    EXPECT_FALSE(d->isActive());
}

// Pixels of a code-built tree laid out by constraints, in both directions.
class RenderDirection : public ::testing::TestWithParam<LayoutDirection> {};

TEST_P(RenderDirection, DrawsTheLaidOutTreeRightWayUp)
{
    View root(Rect(0, 0, 100, 50));
    root.setUserInterfaceLayoutDirection(GetParam());
    root.layer().setBackgroundColor(Color::white());
    View& box = root.addSubview(std::make_unique<View>());
    box.layer().setBackgroundColor(Color(1, 0, 0, 1));
    box.setTranslatesAutoresizingMaskIntoConstraints(false);
    Constraint::activate({box.leadingAnchor().constraintEqualTo(root.leadingAnchor(), 10), box.topAnchor().constraintEqualTo(root.topAnchor(), 5),
        box.widthAnchor().constraintEqualToConstant(30), box.heightAnchor().constraintEqualToConstant(20)});
    const QImage image = root.renderToImage(1.0);
    ASSERT_EQ(image.size(), QSize(100, 50));
    const bool rtl = GetParam() == LayoutDirection::RightToLeft;
    const int left = rtl ? 60 : 10;
    EXPECT_EQ(box.frame(), Rect(left, 25, 30, 20));
    const QColor red(255, 0, 0);
    // Image rows run from the top: the box covers rows 5..24.
    EXPECT_EQ(image.pixelColor(left + 1, 6), red);
    EXPECT_EQ(image.pixelColor(left + 28, 23), red);
    EXPECT_EQ(image.pixelColor(left + 1, 26), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(left - 2, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(rtl ? 15 : 85, 10), QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(Directions, RenderDirection, ::testing::Values(LayoutDirection::LeftToRight, LayoutDirection::RightToLeft));

// A tree whose constraint constants, intrinsic sizes and root size change from pass to
// pass while its constraints stay the same.
struct VaryingLayout {
    std::unique_ptr<View> root;
    std::vector<ConstraintRef> varying; // constants drawn each round
    std::vector<SizedView*> sized; // intrinsic sizes drawn each round
};

// The status item's: the text at a required width, the icon beside it taking the rest of
// the slot, both as tall as the slot at a low priority.
VaryingLayout statusItemLayout()
{
    VaryingLayout l;
    l.root = std::make_unique<View>(Rect(0, 0, 60, 22));
    auto& field = l.root->addSubview(std::make_unique<SizedView>(Size(30, 17)));
    auto& icon = l.root->addSubview(std::make_unique<View>());
    field.setTranslatesAutoresizingMaskIntoConstraints(false);
    icon.setTranslatesAutoresizingMaskIntoConstraints(false);
    View& root = *l.root;
    const auto fieldWidth = field.widthAnchor().constraintEqualToConstant(30);
    const auto iconWidth = icon.widthAnchor().constraintEqualToConstant(21);
    const auto iconHeight = icon.heightAnchor().constraintEqualToConstant(22);
    const auto fieldHeight = field.heightAnchor().constraintEqualToConstant(22);
    for (const auto& c : {iconWidth, iconHeight, fieldHeight})
        c->setPriority(LayoutPriority::defaultLow);
    Constraint::activate({fieldWidth, field.leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        icon.leadingAnchor().constraintEqualTo(field.trailingAnchor()), iconWidth, icon.trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        icon.topAnchor().constraintEqualTo(root.topAnchor()), iconHeight, icon.bottomAnchor().constraintEqualTo(root.bottomAnchor()),
        field.topAnchor().constraintEqualTo(root.topAnchor()), fieldHeight, field.bottomAnchor().constraintEqualTo(root.bottomAnchor())});
    l.varying = {fieldWidth, iconWidth, iconHeight, fieldHeight};
    l.sized = {&field};
    return l;
}

VaryingLayout insetLayout()
{
    VaryingLayout l;
    l.root = std::make_unique<View>(Rect(0, 0, 100, 50));
    l.root->setUserInterfaceLayoutDirection(LayoutDirection::RightToLeft);
    View& sub = l.root->addSubview(std::make_unique<View>());
    pinWithInsets(*l.root, sub, EdgeInsets(1, 2, 3, 4));
    l.varying = l.root->constraints();
    return l;
}

// Two labels in a row, each placed vertically by `vertical`.
VaryingLayout twoLabels(const std::function<std::vector<ConstraintRef>(View& label, View& root)>& vertical)
{
    VaryingLayout l;
    l.root = std::make_unique<View>(Rect(0, 0, 100, 20));
    for (int i = 0; i < 2; ++i) {
        auto& label = l.root->addSubview(std::make_unique<SizedView>(Size(30, 20)));
        label.setTranslatesAutoresizingMaskIntoConstraints(false);
        Constraint::activate(vertical(label, *l.root));
        l.sized.push_back(&label);
    }
    return l;
}

// Room to spare or too little: hugging, compression resistance, a gap at least some size
// and an edge that may not be crossed, so that some rounds have many optima.
VaryingLayout rowLayout()
{
    VaryingLayout l = twoLabels([](View& label, View& root) { return std::vector{label.centerYAnchor().constraintEqualTo(root.centerYAnchor())}; });
    View& root = *l.root;
    View& a = *l.sized[0];
    View& b = *l.sized[1];
    a.setContentHuggingPriority(LayoutPriority::defaultHigh, LayoutOrientation::Horizontal);
    const auto gap = b.leadingAnchor().constraintGreaterThanOrEqualTo(a.trailingAnchor(), 8);
    const auto edge = b.trailingAnchor().constraintLessThanOrEqualTo(root.trailingAnchor(), -4);
    const auto start = a.leadingAnchor().constraintEqualTo(root.leadingAnchor(), 4);
    Constraint::activate({gap, edge, start});
    l.varying = {gap, edge, start};
    return l;
}

// Filling the row between fixed gaps, hugging alike: how the room is shared is left to
// where they were, and often several ways are equally good.
VaryingLayout fillLayout()
{
    VaryingLayout l = twoLabels([](View& label, View& root) {
        return std::vector{label.topAnchor().constraintEqualTo(root.topAnchor()), label.bottomAnchor().constraintEqualTo(root.bottomAnchor())};
    });
    View& root = *l.root;
    View& a = *l.sized[0];
    View& b = *l.sized[1];
    l.varying = {a.leadingAnchor().constraintEqualTo(root.leadingAnchor(), 2), b.leadingAnchor().constraintEqualTo(a.trailingAnchor(), 3),
        b.trailingAnchor().constraintEqualTo(root.trailingAnchor(), -4)};
    Constraint::activate(l.varying);
    return l;
}

std::vector<Rect> framesOf(const View& root)
{
    std::vector<Rect> frames{root.frame()};
    for (const auto& sub : root.subviews())
        frames.push_back(sub->frame());
    return frames;
}

struct ReuseCase {
    const char* name;
    VaryingLayout (*make)();
};

class KeptSolverLayout : public ::testing::TestWithParam<ReuseCase> {};

// The same changes to two copies of a tree: one keeps its solver, the other builds one
// for every pass. Their frames and fitting sizes must never differ.
TEST_P(KeptSolverLayout, FramesEqualAFreshSolversFrames)
{
    LogCapture log; // conflicts, where the drawn constants make them, are logged
    VaryingLayout kept = GetParam().make();
    VaryingLayout fresh = GetParam().make();
    std::mt19937 random(7);
    auto pick = [&](int low, int high) { return double(std::uniform_int_distribution<int>(low, high)(random)); };
    const auto before = LayoutEngine::counters();
    for (int round = 0; round < 200; ++round) {
        std::vector<double> constants;
        for (std::size_t i = 0; i < kept.varying.size(); ++i)
            constants.push_back(pick(-10, 40));
        std::vector<Size> intrinsics;
        for (std::size_t i = 0; i < kept.sized.size(); ++i)
            intrinsics.push_back(Size(pick(0, 60), pick(10, 24)));
        const Size rootSize(pick(40, 120), pick(16, 40));
        for (VaryingLayout* l : {&kept, &fresh}) {
            for (std::size_t i = 0; i < l->varying.size(); ++i)
                l->varying[i]->setConstant(constants[i]);
            for (std::size_t i = 0; i < l->sized.size(); ++i)
                l->sized[i]->setIntrinsic(intrinsics[i]);
            // Most rounds change one thing only, as a running program does.
            if (round % 4 == 0)
                l->root->setFrameSize(rootSize);
        }
        LayoutEngine::discardKeptSolvers(*fresh.root);
        kept.root->layoutSubtreeIfNeeded();
        fresh.root->layoutSubtreeIfNeeded();
        ASSERT_EQ(framesOf(*kept.root), framesOf(*fresh.root)) << GetParam().name << " round " << round;
        LayoutEngine::discardKeptSolvers(*fresh.root);
        ASSERT_EQ(kept.root->fittingSize(), fresh.root->fittingSize()) << GetParam().name << " round " << round;
    }
    // Most passes over the first copy kept their solver.
    EXPECT_GT(LayoutEngine::counters().reused - before.reused, 200) << GetParam().name;
    EXPECT_GT(LayoutEngine::counters().constantsOnly - before.constantsOnly, 200) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeptSolverLayout,
    ::testing::Values(ReuseCase{"status item", statusItemLayout}, ReuseCase{"insets", insetLayout}, ReuseCase{"row", rowLayout},
        ReuseCase{"fill", fillLayout}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QLatin1Char(' '), QString());
        return name.toStdString();
    });

TEST(KeptSolver, ChangedConstraintsBuildAfresh)
{
    VaryingLayout l = statusItemLayout();
    View& root = *l.root;
    View& field = *root.subviews()[0];
    View& icon = *root.subviews()[1];
    root.layoutSubtreeIfNeeded();
    auto passes = [] { return LayoutEngine::counters(); };

    // A constant: kept, and only the constants read again.
    auto before = passes();
    l.varying[0]->setConstant(25);
    root.layoutSubtreeIfNeeded();
    EXPECT_EQ(passes().reused, before.reused + 1);
    EXPECT_EQ(passes().constantsOnly, before.constantsOnly + 1);
    EXPECT_EQ(field.frame(), Rect(0, 0, 25, 22));
    EXPECT_EQ(icon.frame(), Rect(25, 0, 35, 22));

    // Each of these changes the rows: a fresh solver, and the answer it gives.
    struct Step {
        const char* name;
        std::function<void()> change;
        Rect field, icon;
    };
    // The icon's width follows from required constraints, so the extra cap conflicts and is
    // left out; required compression resistance comes before the text's width and wins.
    LogCapture log;
    ConstraintRef extra = icon.widthAnchor().constraintLessThanOrEqualToConstant(30);
    View* added = nullptr;
    std::unique_ptr<View> removed;
    const Step steps[] = {
        {"a constraint activated", [&] { extra->setActive(true); }, Rect(0, 0, 25, 22), Rect(25, 0, 35, 22)},
        {"a priority changed", [&] { l.varying[2]->setPriority(LayoutPriority::defaultLow + 1); }, Rect(0, 0, 25, 22), Rect(25, 0, 35, 22)},
        {"a constraint deactivated", [&] { extra->setActive(false); }, Rect(0, 0, 25, 22), Rect(25, 0, 35, 22)},
        {"a view added",
            [&] {
                added = &root.addSubview(std::make_unique<View>(Rect(1, 1, 2, 2)));
                added->setTranslatesAutoresizingMaskIntoConstraints(false);
            },
            Rect(0, 0, 25, 22), Rect(25, 0, 35, 22)},
        {"hugging changed", [&] { field.setContentHuggingPriority(LayoutPriority::defaultHigh + 1, LayoutOrientation::Horizontal); },
            Rect(0, 0, 25, 22), Rect(25, 0, 35, 22)},
        {"a view translating its frame again", [&] { added->setTranslatesAutoresizingMaskIntoConstraints(true); }, Rect(0, 0, 25, 22),
            Rect(25, 0, 35, 22)},
        {"the direction changed", [&] { root.setUserInterfaceLayoutDirection(LayoutDirection::RightToLeft); }, Rect(35, 0, 25, 22),
            Rect(0, 0, 35, 22)},
        {"a constrained view added",
            [&] {
                added = &root.addSubview(std::make_unique<View>());
                added->setTranslatesAutoresizingMaskIntoConstraints(false);
                added->widthAnchor().constraintEqualTo(field.widthAnchor())->setActive(true);
            },
            Rect(35, 0, 25, 22), Rect(0, 0, 35, 22)},
        {"a constrained view removed", [&] { removed = added->removeFromSuperview(); }, Rect(35, 0, 25, 22), Rect(0, 0, 35, 22)},
        {"compression resistance changed",
            [&] { field.setContentCompressionResistancePriority(LayoutPriority::required, LayoutOrientation::Horizontal); },
            Rect(30, 0, 30, 22), Rect(0, 0, 30, 22)},
    };
    for (const Step& step : steps) {
        before = passes();
        step.change();
        root.setNeedsLayout();
        root.layoutSubtreeIfNeeded();
        EXPECT_EQ(passes().fresh, before.fresh + 1) << step.name;
        EXPECT_EQ(passes().reused, before.reused) << step.name;
        EXPECT_EQ(passes().constantsOnly, before.constantsOnly) << step.name;
        EXPECT_EQ(field.frame(), step.field) << step.name;
        EXPECT_EQ(icon.frame(), step.icon) << step.name;
    }

    // The conflict gone, a pass builds and keeps its solver; with nothing but a constant
    // changed since, the next reads the constants alone again.
    l.varying[0]->setConstant(32);
    root.layoutSubtreeIfNeeded();
    before = passes();
    l.varying[0]->setConstant(34);
    root.layoutSubtreeIfNeeded();
    EXPECT_EQ(passes().constantsOnly, before.constantsOnly + 1);
    EXPECT_EQ(field.frame(), Rect(26, 0, 34, 22));
    EXPECT_EQ(icon.frame(), Rect(0, 0, 26, 22));
}

} // namespace
