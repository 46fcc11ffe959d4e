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
// The layout pass builds a fresh solver each time, so there are no edit variables.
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
    void optimize(Row& objective, const std::vector<const Row*>& higher);
    Symbol anyPivotableSymbol(const Row& row) const;

    std::vector<SymbolType> m_types;
    std::vector<Symbol> m_variables; // variable index -> external symbol
    std::vector<double> m_levelPriorities; // descending, parallel to objectives
    State m_state;
    Row* m_artificial = nullptr;
};

} // namespace platform::ui
