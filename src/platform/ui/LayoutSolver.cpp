#include "platform/ui/LayoutSolver.h"

#include "platform/foundation/SystemLog.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::ui {

namespace {
constexpr double epsilon = 1.0e-8;
bool nearZero(double value) { return std::fabs(value) < epsilon; }
// A guard against degenerate cycling; Bland's rule should make it unreachable.
constexpr int maxPivots = 100000;
constexpr int blandAfter = 1000;
} // namespace

namespace {
using Cell = std::pair<int, double>;
auto findCell(std::vector<Cell>& cells, int symbol)
{
    return std::lower_bound(cells.begin(), cells.end(), symbol, [](const Cell& c, int s) { return c.first < s; });
}
auto findCell(const std::vector<Cell>& cells, int symbol)
{
    return std::lower_bound(cells.begin(), cells.end(), symbol, [](const Cell& c, int s) { return c.first < s; });
}
} // namespace

void LayoutSolver::Row::insert(Symbol symbol, double coefficient)
{
    auto it = findCell(cells, symbol);
    if (it != cells.end() && it->first == symbol) {
        it->second += coefficient;
        if (nearZero(it->second))
            cells.erase(it);
    } else if (!nearZero(coefficient)) {
        cells.insert(it, {symbol, coefficient});
    }
}

// this += other * coefficient, merging the sorted cells. The merge goes to a buffer that
// then trades places with the cells, so that a pivot's substitutions do not allocate.
void LayoutSolver::Row::insert(const Row& other, double coefficient)
{
    constant += other.constant * coefficient;
    thread_local std::vector<Cell> merged;
    merged.clear();
    merged.reserve(cells.size() + other.cells.size());
    auto a = cells.begin();
    auto b = other.cells.begin();
    while (a != cells.end() || b != other.cells.end()) {
        if (b == other.cells.end() || (a != cells.end() && a->first < b->first)) {
            merged.push_back(*a++);
        } else if (a == cells.end() || b->first < a->first) {
            const double value = b->second * coefficient;
            if (!nearZero(value))
                merged.push_back({b->first, value});
            ++b;
        } else {
            const double value = a->second + b->second * coefficient;
            if (!nearZero(value))
                merged.push_back({a->first, value});
            ++a;
            ++b;
        }
    }
    cells.swap(merged);
}

void LayoutSolver::Row::remove(Symbol symbol)
{
    auto it = findCell(cells, symbol);
    if (it != cells.end() && it->first == symbol)
        cells.erase(it);
}

void LayoutSolver::Row::reverseSign()
{
    constant = -constant;
    for (auto& cell : cells)
        cell.second = -cell.second;
}

// Rewrites `0 = constant + a*symbol + rest` as `symbol = -constant/a - rest/a`.
void LayoutSolver::Row::solveFor(Symbol symbol)
{
    auto it = findCell(cells, symbol);
    const double coefficient = -1.0 / it->second;
    cells.erase(it);
    constant *= coefficient;
    for (auto& cell : cells)
        cell.second *= coefficient;
}

// The row is `lhs = ...rhs...`; makes it `rhs = ...lhs...`.
void LayoutSolver::Row::solveFor(Symbol lhs, Symbol rhs)
{
    insert(lhs, -1.0);
    solveFor(rhs);
}

double LayoutSolver::Row::coefficientFor(Symbol symbol) const
{
    const auto it = findCell(cells, symbol);
    return it != cells.end() && it->first == symbol ? it->second : 0.0;
}

bool LayoutSolver::Row::substitute(Symbol symbol, const Row& row)
{
    auto it = findCell(cells, symbol);
    if (it == cells.end() || it->first != symbol)
        return false;
    const double coefficient = it->second;
    cells.erase(it);
    insert(row, coefficient);
    return true;
}

LayoutSolver::LayoutSolver() = default;
LayoutSolver::~LayoutSolver() = default;

LayoutSolver::Symbol LayoutSolver::newSymbol(SymbolType type)
{
    m_types.push_back(type);
    return static_cast<Symbol>(m_types.size() - 1);
}

LayoutSolver::Variable LayoutSolver::addVariable()
{
    m_variables.push_back(newSymbol(SymbolType::External));
    return static_cast<Variable>(m_variables.size() - 1);
}

int LayoutSolver::levelFor(double priority)
{
    auto it = std::lower_bound(m_levelPriorities.begin(), m_levelPriorities.end(), priority, std::greater<double>());
    const auto index = static_cast<int>(it - m_levelPriorities.begin());
    if (it == m_levelPriorities.end() || *it != priority) {
        m_levelPriorities.insert(it, priority);
        m_state.objectives.insert(m_state.objectives.begin() + index, Row{});
    }
    return index;
}

bool LayoutSolver::addConstraint(const Expression& expression, Relation relation, double priority)
{
    ConstraintInfo& info = m_constraints.emplace_back();
    info.constant = expression.constant;
    ++m_pivots; // a new row is a new basis
    if (!(priority > 0)) {
        info.ignored = true;
        return true;
    }
    const bool isRequired = priority >= required;

    Row row;
    row.constant = expression.constant;
    for (const Term& term : expression.terms) {
        if (nearZero(term.coefficient))
            continue;
        const Symbol symbol = m_variables.at(static_cast<std::size_t>(term.variable));
        const auto basic = m_state.rows.find(symbol);
        if (basic != m_state.rows.end())
            row.insert(basic->second, term.coefficient);
        else
            row.insert(symbol, term.coefficient);
    }

    Symbol marker = -1;
    Symbol other = -1;
    if (relation != Relation::Equal) {
        // expression <= 0 becomes -expression >= 0; then expression - slack = 0.
        const double sign = relation == Relation::LessThanOrEqual ? -1.0 : 1.0;
        if (sign < 0)
            row.reverseSign();
        const Symbol slack = newSymbol(SymbolType::Slack);
        marker = slack;
        // sign * (expression + delta) - slack = 0 is the old row in slack - sign * delta.
        info.shift = -sign;
        row.insert(slack, -1.0);
        if (!isRequired) {
            const Symbol error = newSymbol(SymbolType::Error);
            other = error;
            row.insert(error, 1.0);
            m_state.objectives[static_cast<std::size_t>(levelFor(priority))].insert(error, 1.0);
        }
    } else if (isRequired) {
        marker = newSymbol(SymbolType::Dummy);
        info.shift = 1.0;
        row.insert(marker, 1.0);
    } else {
        const Symbol plus = newSymbol(SymbolType::Error);
        const Symbol minus = newSymbol(SymbolType::Error);
        marker = plus;
        other = minus;
        info.shift = -1.0;
        row.insert(plus, -1.0);
        row.insert(minus, 1.0);
        Row& objective = m_state.objectives[static_cast<std::size_t>(levelFor(priority))];
        objective.insert(plus, 1.0);
        objective.insert(minus, 1.0);
    }
    if (row.constant < 0)
        row.reverseSign();
    info.marker = marker;

    const Symbol subject = chooseSubject(row, marker, other);
    if (subject < 0 && allDummies(row)) {
        if (!nearZero(row.constant)) {
            info.leftOut = true;
            return false;
        }
        // A redundant required equality: nothing to add.
        return true;
    }
    if (subject < 0) {
        if (addWithArtificialVariable(row))
            return true;
        m_constraints.back().leftOut = true;
        return false;
    }
    row.solveFor(subject);
    substitute(subject, row);
    m_state.rows[subject] = std::move(row);
    return true;
}

LayoutSolver::Symbol LayoutSolver::chooseSubject(const Row& row, Symbol marker, Symbol other) const
{
    for (const auto& [symbol, coefficient] : row.cells) {
        if (m_types[static_cast<std::size_t>(symbol)] == SymbolType::External)
            return symbol;
    }
    auto pivotable = [this](Symbol s) {
        const SymbolType type = m_types[static_cast<std::size_t>(s)];
        return type == SymbolType::Slack || type == SymbolType::Error;
    };
    if (marker >= 0 && pivotable(marker) && row.coefficientFor(marker) < 0)
        return marker;
    if (other >= 0 && pivotable(other) && row.coefficientFor(other) < 0)
        return other;
    return -1;
}

bool LayoutSolver::allDummies(const Row& row) const
{
    return std::all_of(row.cells.begin(), row.cells.end(), [this](const auto& cell) {
        return m_types[static_cast<std::size_t>(cell.first)] == SymbolType::Dummy;
    });
}

LayoutSolver::Symbol LayoutSolver::anyPivotableSymbol(const Row& row) const
{
    for (const auto& [symbol, coefficient] : row.cells) {
        const SymbolType type = m_types[static_cast<std::size_t>(symbol)];
        if (type == SymbolType::Slack || type == SymbolType::Error)
            return symbol;
    }
    return -1;
}

bool LayoutSolver::addWithArtificialVariable(const Row& row)
{
    const Symbol art = newSymbol(SymbolType::Slack);
    m_state.rows[art] = row;
    Row artificial = row;
    m_artificial = &artificial;
    optimize(artificial, {});
    m_artificial = nullptr;
    const bool success = nearZero(artificial.constant);
    if (!success) {
        // The artificial objective equals the artificial variable, so failing means it is
        // still basic: its row never took part in a pivot and the other rows still say
        // exactly what they said before. Dropping it leaves the constraint out.
        m_state.rows.erase(art);
        return false;
    }

    const auto it = m_state.rows.find(art);
    if (it != m_state.rows.end()) {
        Row basic = std::move(it->second);
        m_state.rows.erase(it);
        if (basic.cells.empty())
            return true;
        const Symbol entering = anyPivotableSymbol(basic);
        if (entering < 0)
            return false;
        basic.solveFor(art, entering);
        substitute(entering, basic);
        m_state.rows[entering] = std::move(basic);
    }
    for (auto& [symbol, r] : m_state.rows)
        r.remove(art);
    for (Row& objective : m_state.objectives)
        objective.remove(art);
    return true;
}

void LayoutSolver::substitute(Symbol symbol, const Row& row)
{
    for (auto& [basic, r] : m_state.rows) {
        r.substitute(symbol, row);
        // A restricted basic variable must stay non-negative; externals may go anywhere.
    }
    for (Row& objective : m_state.objectives)
        objective.substitute(symbol, row);
    if (m_artificial)
        m_artificial->substitute(symbol, row);
}

void LayoutSolver::pivot(Symbol leaving, Symbol entering)
{
    ++m_pivots;
    auto node = m_state.rows.extract(leaving);
    Row row = std::move(node.mapped());
    row.solveFor(leaving, entering);
    substitute(entering, row);
    m_state.rows[entering] = std::move(row);
}

void LayoutSolver::optimize(Row& objective, const std::vector<const Row*>& higher)
{
    for (int pivots = 0; pivots < maxPivots; ++pivots) {
        // The most improving symbol enters (Dantzig); after many pivots, the lowest-numbered
        // one (Bland), which cannot cycle. Symbols that would worsen a higher level (a
        // non-zero reduced cost there) may not enter.
        const bool bland = pivots > blandAfter;
        Symbol entering = -1;
        double best = -epsilon;
        for (const auto& [symbol, coefficient] : objective.cells) {
            if (m_types[static_cast<std::size_t>(symbol)] == SymbolType::Dummy || coefficient >= best)
                continue;
            const bool keepsHigher = std::all_of(higher.begin(), higher.end(),
                [symbol](const Row* h) { return nearZero(h->coefficientFor(symbol)); });
            if (!keepsHigher)
                continue;
            entering = symbol;
            if (bland)
                break;
            best = coefficient;
        }
        if (entering < 0)
            return;

        Symbol leaving = -1;
        double ratio = std::numeric_limits<double>::max();
        for (const auto& [symbol, r] : m_state.rows) {
            if (m_types[static_cast<std::size_t>(symbol)] == SymbolType::External)
                continue;
            const double coefficient = r.coefficientFor(entering);
            if (coefficient >= -epsilon)
                continue;
            const double candidate = -r.constant / coefficient;
            if (candidate < ratio - epsilon) {
                ratio = candidate;
                leaving = symbol;
            }
        }
        if (leaving < 0) {
            // Cannot happen for error minimisation, which is bounded below by zero.
            foundation::SystemLog::write(QStringLiteral("Layout solver: unbounded objective"));
            return;
        }
        pivot(leaving, entering);
    }
    foundation::SystemLog::write(QStringLiteral("Layout solver: gave up after too many pivots"));
}

void LayoutSolver::solve()
{
    std::vector<const Row*> higher;
    for (Row& objective : m_state.objectives) {
        optimize(objective, higher);
        higher.push_back(&objective);
    }
}

bool LayoutSolver::setConstant(std::size_t index, double constant)
{
    ConstraintInfo& info = m_constraints.at(index);
    const double delta = constant - info.constant;
    info.constant = constant;
    if (info.ignored || delta == 0)
        return true;
    if (info.leftOut)
        return false;
    const double shift = info.shift * delta;
    const auto basic = m_state.rows.find(info.marker);
    if (basic != m_state.rows.end()) {
        basic->second.constant -= shift;
        return true;
    }
    // Out of the basis, the marker stands in the rows: `resolve` shifts them all in one walk.
    auto pending = std::find_if(m_pendingShifts.begin(), m_pendingShifts.end(), [&](const auto& p) { return p.first == info.marker; });
    if (pending == m_pendingShifts.end())
        m_pendingShifts.emplace_back(info.marker, shift);
    else
        pending->second += shift;
    return true;
}

bool LayoutSolver::applyPendingShifts()
{
    if (m_pendingShifts.empty())
        return true;
    std::sort(m_pendingShifts.begin(), m_pendingShifts.end());
    std::vector<char> held(m_pendingShifts.size(), 0);
    auto shiftRow = [&](Row& row, bool isObjective) {
        // Both sorted by symbol: one merge walk.
        auto cell = row.cells.begin();
        for (std::size_t i = 0; i < m_pendingShifts.size() && cell != row.cells.end(); ++i) {
            const Symbol marker = m_pendingShifts[i].first;
            while (cell != row.cells.end() && cell->first < marker)
                ++cell;
            if (cell != row.cells.end() && cell->first == marker) {
                row.constant += cell->second * m_pendingShifts[i].second;
                if (!isObjective)
                    held[i] = 1;
            }
        }
    };
    for (auto& [symbol, row] : m_state.rows)
        shiftRow(row, false);
    for (Row& objective : m_state.objectives)
        shiftRow(objective, true);
    m_pendingShifts.clear();
    // A marker in no row belongs to a redundant equality that holds none of its own: its
    // new constant cannot be told to the tableau.
    return std::all_of(held.begin(), held.end(), [](char h) { return h != 0; });
}

// The dual simplex: a restricted basic symbol gone negative leaves, and of the symbols
// that can raise it, the one whose reduced costs grow least (compared level by level)
// enters, so every level stays at its optimum.
bool LayoutSolver::dualOptimize()
{
    const std::size_t levels = m_state.objectives.size();
    std::vector<double> ratio(levels), best(levels);
    for (int pivots = 0; pivots < maxPivots; ++pivots) {
        const bool bland = pivots > blandAfter;
        Symbol leaving = -1;
        double lowest = -epsilon;
        for (const auto& [symbol, row] : m_state.rows) {
            if (m_types[static_cast<std::size_t>(symbol)] == SymbolType::External || row.constant >= lowest)
                continue;
            leaving = symbol;
            if (bland)
                break;
            lowest = row.constant;
        }
        if (leaving < 0)
            return true;

        const Row& row = m_state.rows.at(leaving);
        Symbol entering = -1;
        for (const auto& [symbol, coefficient] : row.cells) {
            const SymbolType type = m_types[static_cast<std::size_t>(symbol)];
            if (type == SymbolType::External)
                return false; // a free symbol out of the basis: left to a fresh solve
            if (type == SymbolType::Dummy || coefficient <= epsilon)
                continue;
            for (std::size_t level = 0; level < levels; ++level)
                ratio[level] = m_state.objectives[level].coefficientFor(symbol) / coefficient;
            bool smaller = entering < 0;
            for (std::size_t level = 0; !smaller && level < levels; ++level) {
                if (std::fabs(ratio[level] - best[level]) < epsilon)
                    continue;
                smaller = ratio[level] < best[level];
                break;
            }
            if (smaller) {
                entering = symbol;
                best.swap(ratio);
            }
        }
        if (entering < 0)
            return false; // nothing can raise it: a required constraint fails
        pivot(leaving, entering);
    }
    foundation::SystemLog::write(QStringLiteral("Layout solver: gave up after too many pivots"));
    return false;
}

bool LayoutSolver::resolve()
{
    const long before = m_pivots;
    if (!applyPendingShifts() || !dualOptimize())
        return false;
    // The reduced costs do not depend on the constants: an unchanged basis is still optimal.
    if (m_pivots != before)
        solve();
    return true;
}

bool LayoutSolver::hasUniqueSolution() const
{
    // It depends on the basis alone, not on the constants.
    if (m_uniqueKnownAt == m_pivots && m_uniqueKnownAt >= 0)
        return m_unique;
    m_uniqueKnownAt = m_pivots;
    m_unique = findUniqueSolution();
    return m_unique;
}

bool LayoutSolver::findUniqueSolution() const
{
    // A free external outside the basis can take any value.
    for (const Symbol variable : m_variables) {
        if (isBasic(variable))
            continue;
        for (const auto& [symbol, row] : m_state.rows) {
            if (row.coefficientFor(variable) != 0)
                return false;
        }
    }
    // At the optimum every non-basic symbol sits at zero, and raising one whose reduced
    // cost is positive at some level worsens that level. One that is free at every level
    // gives other optima, unless no external depends on it.
    for (const auto& [basic, row] : m_state.rows) {
        if (m_types[static_cast<std::size_t>(basic)] != SymbolType::External)
            continue;
        for (const auto& [symbol, coefficient] : row.cells) {
            if (m_types[static_cast<std::size_t>(symbol)] == SymbolType::Dummy)
                continue;
            const bool costs = std::any_of(m_state.objectives.begin(), m_state.objectives.end(),
                [symbol = symbol](const Row& objective) { return !nearZero(objective.coefficientFor(symbol)); });
            if (!costs)
                return false;
        }
    }
    return true;
}

double LayoutSolver::value(Variable variable) const
{
    const Symbol symbol = m_variables.at(static_cast<std::size_t>(variable));
    const auto it = m_state.rows.find(symbol);
    return it == m_state.rows.end() ? 0.0 : it->second.constant;
}

} // namespace platform::ui
