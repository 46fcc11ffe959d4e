#include "platform/foundation/SystemLog.h"
#include "platform/ui/LayoutSolver.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>

using platform::ui::LayoutSolver;
using Relation = LayoutSolver::Relation;

namespace {

struct SolverCase {
    const char* name;
    // Constraints on x (and y) as: coefficient of x, coefficient of y, constant, relation, priority.
    struct Row {
        double cx, cy, constant;
        Relation relation;
        double priority;
    };
    std::vector<Row> rows;
    double x, y;
    int refused;
};

class LayoutSolverTable : public ::testing::TestWithParam<SolverCase> {};

TEST_P(LayoutSolverTable, Solves)
{
    const SolverCase& c = GetParam();
    LayoutSolver solver;
    const auto x = solver.addVariable();
    const auto y = solver.addVariable();
    int refused = 0;
    for (const auto& row : c.rows) {
        LayoutSolver::Expression e;
        if (row.cx != 0)
            e.terms.push_back({x, row.cx});
        if (row.cy != 0)
            e.terms.push_back({y, row.cy});
        e.constant = row.constant;
        if (!solver.addConstraint(e, row.relation, row.priority))
            ++refused;
    }
    solver.solve();
    EXPECT_NEAR(solver.value(x), c.x, 1e-9) << c.name;
    EXPECT_NEAR(solver.value(y), c.y, 1e-9) << c.name;
    EXPECT_EQ(refused, c.refused) << c.name;
}

constexpr double req = 1000;

INSTANTIATE_TEST_SUITE_P(Cases, LayoutSolverTable,
    ::testing::Values(
        SolverCase{"required equality", {{1, 0, -10, Relation::Equal, req}, {0, 1, -3, Relation::Equal, req}}, 10, 3, 0},
        SolverCase{"x = y + 5, y = 2", {{1, -1, -5, Relation::Equal, req}, {0, 1, -2, Relation::Equal, req}}, 7, 2, 0},
        // An optional wish is met as closely as a required bound allows.
        SolverCase{"optional clipped by inequality", {{1, 0, -100, Relation::Equal, 750}, {1, 0, -50, Relation::LessThanOrEqual, req}}, 50, 0, 0},
        SolverCase{"inequality satisfied leaves wish", {{1, 0, -100, Relation::Equal, 750}, {1, 0, -150, Relation::LessThanOrEqual, req}}, 100, 0, 0},
        // Priorities are strict levels: 251 beats 250 whatever the distances.
        SolverCase{"higher priority wins", {{1, 0, -10, Relation::Equal, 250}, {1, 0, -20, Relation::Equal, 251}}, 20, 0, 0},
        SolverCase{"higher wins added first", {{1, 0, -20, Relation::Equal, 999}, {1, 0, -10, Relation::Equal, 1}}, 20, 0, 0},
        // Hugging (<= intrinsic at 250) against compression (>= intrinsic at 750) with a required cap.
        SolverCase{"compression beats hugging",
            {{1, 0, -40, Relation::LessThanOrEqual, 250}, {1, 0, -40, Relation::GreaterThanOrEqual, 750}, {1, 0, -60, Relation::GreaterThanOrEqual, 500}}, 60, 0, 0},
        SolverCase{"required cap compresses",
            {{1, 0, -40, Relation::GreaterThanOrEqual, 750}, {1, 0, -30, Relation::LessThanOrEqual, req}}, 30, 0, 0},
        // Conflicting required constraints: the later one is left out, the tableau stays sound.
        SolverCase{"required conflict keeps the first", {{1, 0, -10, Relation::Equal, req}, {1, 0, -20, Relation::Equal, req}, {0, 1, -4, Relation::Equal, req}}, 10, 4, 1},
        SolverCase{"required inequality conflict", {{1, 0, -10, Relation::GreaterThanOrEqual, req}, {1, 0, -5, Relation::LessThanOrEqual, req}, {1, 0, -12, Relation::Equal, 500}}, 12, 0, 1},
        SolverCase{"redundant equality accepted", {{1, 0, -10, Relation::Equal, req}, {1, 0, -10, Relation::Equal, req}}, 10, 0, 0},
        // Equal priorities split nothing: the sum of errors is minimised (any point between is optimal, x in [10, 20]).
        SolverCase{"between bounds", {{1, 0, -10, Relation::GreaterThanOrEqual, req}, {1, 0, -20, Relation::LessThanOrEqual, req}, {1, 0, -30, Relation::Equal, 10}}, 20, 0, 0}));

TEST(LayoutSolver, IgnoresZeroPriority)
{
    LayoutSolver solver;
    const auto x = solver.addVariable();
    EXPECT_TRUE(solver.addConstraint({{{x, 1}}, -5}, Relation::Equal, 0));
    solver.solve();
    EXPECT_EQ(solver.value(x), 0);
}

// Random systems over three variables, each kept at a wish of the lowest priority (as the
// layout pass keeps views where they are) and bound by a few random rows; then rounds of
// new constants. The kept solver, given them, must land where a fresh one does whenever it
// says its optimum is the only one, and must fail when a fresh one refuses a constraint.
TEST(LayoutSolverReuse, NewConstantsReachWhatAFreshSolverReaches)
{
    std::mt19937 random(12);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const double priorities[] = {req, req, 750, 250, 1};
    const Relation relations[] = {Relation::Equal, Relation::LessThanOrEqual, Relation::GreaterThanOrEqual};
    int compared = 0, refusedRounds = 0, ambiguousRounds = 0;
    for (int system = 0; system < 60; ++system) {
        struct Shape {
            double c[3];
            Relation relation;
            double priority;
        };
        std::vector<Shape> shapes;
        for (int v = 0; v < 3; ++v)
            shapes.push_back({{v == 0 ? 1.0 : 0, v == 1 ? 1.0 : 0, v == 2 ? 1.0 : 0}, Relation::Equal, 0.001});
        const int rows = pick(1, 5);
        for (int r = 0; r < rows; ++r) {
            Shape shape{{double(pick(-1, 1)), double(pick(-1, 1)), double(pick(-1, 1))}, relations[pick(0, 2)], priorities[pick(0, 4)]};
            if (shape.c[0] == 0 && shape.c[1] == 0 && shape.c[2] == 0)
                shape.c[0] = 1;
            shapes.push_back(shape);
        }
        auto constants = [&] {
            std::vector<double> values;
            for (std::size_t i = 0; i < shapes.size(); ++i)
                values.push_back(pick(-40, 40));
            return values;
        };
        auto build = [&](LayoutSolver& solver, const std::vector<double>& values) {
            for (int v = 0; v < 3; ++v)
                solver.addVariable();
            int refused = 0;
            for (std::size_t i = 0; i < shapes.size(); ++i) {
                LayoutSolver::Expression e{{}, values[i]};
                for (int v = 0; v < 3; ++v) {
                    if (shapes[i].c[v] != 0)
                        e.terms.push_back({v, shapes[i].c[v]});
                }
                if (!solver.addConstraint(e, shapes[i].relation, shapes[i].priority))
                    ++refused;
            }
            solver.solve();
            return refused;
        };

        auto kept = std::make_unique<LayoutSolver>();
        bool keptComplete = build(*kept, constants()) == 0;
        for (int round = 0; round < 15; ++round) {
            const std::vector<double> values = constants();
            LayoutSolver fresh;
            const int refused = build(fresh, values);
            bool resolved = keptComplete;
            for (std::size_t i = 0; resolved && i < values.size(); ++i)
                resolved = kept->setConstant(i, values[i]);
            resolved = resolved && kept->resolve();
            if (refused > 0) {
                EXPECT_FALSE(resolved) << "system " << system << " round " << round;
                ++refusedRounds;
            } else if (resolved && kept->hasUniqueSolution()) {
                for (int v = 0; v < 3; ++v)
                    EXPECT_NEAR(kept->value(v), fresh.value(v), 1e-9) << "system " << system << " round " << round << " variable " << v;
                ++compared;
            } else if (resolved) {
                ++ambiguousRounds;
            }
            if (!resolved) {
                kept = std::make_unique<LayoutSolver>();
                keptComplete = build(*kept, values) == 0;
            }
        }
    }
    // The loop must exercise every outcome, and mostly the reuse.
    EXPECT_GT(compared, 400);
    EXPECT_GT(refusedRounds, 0);
    EXPECT_GT(ambiguousRounds, 0);
}

TEST(LayoutSolverReuse, TellsAnUnderDeterminedOptimumApart)
{
    // x + y = 10 with both at least 0: any split is optimal.
    LayoutSolver solver;
    const auto x = solver.addVariable();
    const auto y = solver.addVariable();
    solver.addConstraint({{{x, 1}}, 0}, Relation::GreaterThanOrEqual, req);
    solver.addConstraint({{{y, 1}}, 0}, Relation::GreaterThanOrEqual, req);
    solver.addConstraint({{{x, 1}, {y, 1}}, -10}, Relation::Equal, req);
    solver.solve();
    EXPECT_FALSE(solver.hasUniqueSolution());

    // A wish for x settles it, and a new constant keeps it settled.
    solver.addConstraint({{{x, 1}}, -3}, Relation::Equal, 1);
    solver.solve();
    EXPECT_TRUE(solver.hasUniqueSolution());
    ASSERT_TRUE(solver.setConstant(2, -20));
    ASSERT_TRUE(solver.resolve());
    EXPECT_TRUE(solver.hasUniqueSolution());
    EXPECT_NEAR(solver.value(x), 3, 1e-9);
    EXPECT_NEAR(solver.value(y), 17, 1e-9);
    // Beyond what the bounds allow, the wish gives way.
    ASSERT_TRUE(solver.setConstant(3, 25));
    ASSERT_TRUE(solver.resolve());
    EXPECT_NEAR(solver.value(x), 0, 1e-9);
    EXPECT_NEAR(solver.value(y), 20, 1e-9);
}

TEST(LayoutSolverReuse, RequiredConflictsMakeTheKeptSolverFail)
{
    {
        // 10 <= x <= 20, then x <= 5.
        LayoutSolver solver;
        const auto x = solver.addVariable();
        ASSERT_TRUE(solver.addConstraint({{{x, 1}}, -10}, Relation::GreaterThanOrEqual, req));
        ASSERT_TRUE(solver.addConstraint({{{x, 1}}, -20}, Relation::LessThanOrEqual, req));
        solver.solve();
        ASSERT_TRUE(solver.setConstant(1, -5));
        EXPECT_FALSE(solver.resolve());
    }
    {
        // A constraint left out cannot come back by its constant, nor can a redundant
        // equality that holds no row of its own.
        LayoutSolver solver;
        const auto x = solver.addVariable();
        ASSERT_TRUE(solver.addConstraint({{{x, 1}}, -10}, Relation::Equal, req));
        ASSERT_FALSE(solver.addConstraint({{{x, 1}}, -20}, Relation::Equal, req));
        ASSERT_TRUE(solver.addConstraint({{{x, 1}}, -10}, Relation::Equal, req));
        solver.solve();
        EXPECT_FALSE(solver.setConstant(1, -10));
        // An unchanged constant is no change.
        EXPECT_TRUE(solver.setConstant(0, -10));
        EXPECT_TRUE(solver.setConstant(2, -10));
        EXPECT_TRUE(solver.resolve());
        EXPECT_TRUE(solver.setConstant(2, -30));
        EXPECT_FALSE(solver.resolve());
    }
}

} // namespace
