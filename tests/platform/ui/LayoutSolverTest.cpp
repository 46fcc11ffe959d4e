#include "platform/foundation/SystemLog.h"
#include "platform/ui/LayoutSolver.h"

#include <gtest/gtest.h>

#include <QStringList>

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

} // namespace
