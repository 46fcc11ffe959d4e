#pragma once

#include <map>
#include <memory>
#include <vector>

namespace platform::ui {

// A small linear constraint solver in the manner of Cassowary: an incremental simplex
// tableau in which required constraints are hard rows and every optional one carries
// error variables. Optional priorities are strict levels, not weights: the errors of a
// higher priority are minimised first, and a lower level may only use what leaves the
// higher levels at their optimum. Within one level every error counts the same.
//
// A kept solver takes new constants for the constraints it holds (`setConstant`, then
// `resolve`), as Cassowary does for its edit variables: the marker of each constraint
// stands for its constant, and the dual simplex brings the tableau back to a feasible
// optimum without rebuilding it.
class LayoutSolver {
public:
    using Variable = int;
    enum class Relation { LessThanOrEqual, Equal, GreaterThanOrEqual };

    struct Term {
        Variable variable;
        double coefficient;
    };
    // sum(terms) + constant, compared against zero.
    struct Expression {
        std::vector<Term> terms;
        double constant = 0;
    };

    static constexpr double required = 1000;

    LayoutSolver();
    ~LayoutSolver();
    LayoutSolver(const LayoutSolver&) = delete;
    LayoutSolver& operator=(const LayoutSolver&) = delete;

    Variable addVariable();

    // Adds `expression relation 0` at `priority` (1000 and above = required; at or below 0
    // the constraint is ignored). Returns false when a required constraint cannot hold
    // together with the ones added before it: it is then left out, so the earlier
    // constraint wins.
    bool addConstraint(const Expression& expression, Relation relation, double priority);

    // Minimises the optional errors, highest priority first.
    void solve();

    // Gives the `index`th constraint added (counting every call, ignored ones too) a new
    // expression constant; `resolve` then brings it to the tableau. False when the
    // constraint was left out: the solver must then be rebuilt, since other constants may
    // already have been changed.
    bool setConstant(std::size_t index, double constant);
    // After `setConstant`s: restores feasibility and optimality. False when a required
    // constraint no longer holds, a changed one was a redundant equality that holds no row,
    // or the pivots gave up; the solver must then be rebuilt.
    bool resolve();
    // True when the optimum is the only one for the external variables, so that any
    // solver over the same constraints, however it pivoted, reaches the same values.
    bool hasUniqueSolution() const;

    double value(Variable variable) const;

private:
    enum class SymbolType { External, Slack, Error, Dummy };
    using Symbol = int;
    // A linear expression: constant + sum(coefficient * symbol), cells sorted by symbol.
    struct Row {
        double constant = 0;
        std::vector<std::pair<Symbol, double>> cells;

        void add(double value) { constant += value; }
        void insert(Symbol symbol, double coefficient);
        void insert(const Row& other, double coefficient);
        void remove(Symbol symbol);
        void reverseSign();
        void solveFor(Symbol symbol);
        void solveFor(Symbol lhs, Symbol rhs);
        double coefficientFor(Symbol symbol) const;
        bool substitute(Symbol symbol, const Row& row);
    };
    struct State {
        std::map<Symbol, Row> rows;
        std::vector<Row> objectives; // one per optional level, highest priority first
    };

    Symbol newSymbol(SymbolType type);
    int levelFor(double priority);
    Symbol chooseSubject(const Row& row, Symbol marker, Symbol other) const;
    bool allDummies(const Row& row) const;
    bool addWithArtificialVariable(const Row& row);
    void substitute(Symbol symbol, const Row& row);
    void pivot(Symbol leaving, Symbol entering);
    void optimize(Row& objective, const std::vector<const Row*>& higher);
    Symbol anyPivotableSymbol(const Row& row) const;
    bool dualOptimize();
    bool findUniqueSolution() const;
    bool applyPendingShifts();
    bool isBasic(Symbol symbol) const { return m_state.rows.count(symbol) != 0; }

    // What a change of a constraint's constant does to its marker: the tableau's marker
    // column stands for `marker + shift * delta`.
    struct ConstraintInfo {
        Symbol marker = -1;
        double shift = 0;
        double constant = 0;
        bool ignored = false; // priority at or below zero
        bool leftOut = false; // a required conflict
    };

    std::vector<SymbolType> m_types;
    std::vector<Symbol> m_variables; // variable index -> external symbol
    std::vector<double> m_levelPriorities; // descending, parallel to objectives
    std::vector<ConstraintInfo> m_constraints; // in the order added
    std::vector<std::pair<Symbol, double>> m_pendingShifts; // non-basic markers, until `resolve`
    long m_pivots = 0; // changes of basis (and rows added) so far
    mutable long m_uniqueKnownAt = -1;
    mutable bool m_unique = false;
    State m_state;
    Row* m_artificial = nullptr;
};

} // namespace platform::ui
