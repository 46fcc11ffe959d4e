#include "platform/ui/LayoutEngine.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/LayoutSolver.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace platform::ui {

using graphics::Rect;
using graphics::Size;
using Relation = LayoutSolver::Relation;

namespace {

// Keeps views that nothing pins where they are; below every real priority.
constexpr double stayPriority = 0.001;

struct Vars {
    LayoutSolver::Variable x, y, w, h; // y is the top edge, measured downwards from the root's top
};

// To a 1/1024 grid when that close: a kept solver and a fresh one reach the same values
// along different pivots, and their last bits must not tell frames apart.
double snapped(double v)
{
    const double r = std::round(v * 1024) / 1024;
    return std::fabs(v - r) < 1e-6 ? r : v;
}

// One row of a pass, as handed to the solver. Its terms are held in place: a pass makes
// dozens of rows, and most passes only compare them with the last pass's.
struct Entry {
    std::array<LayoutSolver::Term, 4> terms; // two items of two terms at most
    std::size_t termCount = 0;
    double constant = 0;
    Relation relation = Relation::Equal;
    double priority = 0;
    const Constraint* source = nullptr; // nullptr for the rows the pass makes itself

    void addTerm(LayoutSolver::Variable variable, double coefficient) { terms.at(termCount++) = {variable, coefficient}; }
    LayoutSolver::Expression expression() const
    {
        return {std::vector<LayoutSolver::Term>(terms.begin(), terms.begin() + static_cast<std::ptrdiff_t>(termCount)), constant};
    }
};

// Everything but the constant: two passes whose entries agree in this give the solver
// the same tableau but for its constants.
bool sameShape(const Entry& a, const Entry& b)
{
    if (a.relation != b.relation || a.priority != b.priority || a.termCount != b.termCount)
        return false;
    for (std::size_t i = 0; i < a.termCount; ++i) {
        if (a.terms[i].variable != b.terms[i].variable || a.terms[i].coefficient != b.terms[i].coefficient)
            return false;
    }
    return true;
}

// The solver of a tree's last pass (one for laying out, one for fitting), kept for the
// next pass with the same rows.
struct KeptSolver {
    foundation::WeakRef<View> root;
    std::unique_ptr<LayoutSolver> solver;
    int variables = 0;
    std::vector<Entry> entries;
    // The tree as the pass that built the solver walked it, and the structure generation
    // then: while that holds, the next pass only reads the constants again.
    std::uint64_t generation = 0;
    std::vector<View*> order;
    std::vector<std::pair<const View*, int>> index;
    std::vector<char> needed;
    std::vector<Vars> vars;
    std::vector<const Constraint*> constraints;
};

// Any thread's tree may change; a bump elsewhere only costs a full build here.
std::atomic<std::uint64_t> s_structureGeneration{1};

std::unordered_map<const View*, KeptSolver>& keptSolvers(bool fitting)
{
    // Per thread, like the trees laid out there.
    static thread_local std::unordered_map<const View*, KeptSolver> kept[2];
    return kept[fitting ? 1 : 0];
}

thread_local LayoutEngine::Counters s_counters;

class Pass {
public:
    Pass(View& root, bool fitting) : m_root(root), m_fitting(fitting) {}

    bool build();
    void solve();
    void apply();
    Size rootSize() const
    {
        const Vars& v = m_vars[0];
        return {snapped(m_solver->value(v.w)), snapped(m_solver->value(v.h))};
    }

private:
    void collect(View& view);
    void markNeeded(View* view);
    void addFixedPlacement(View& view);
    void addIntrinsic(View& view);
    void addStays(View& view);
    void addConstraint(const Constraint& c);
    void add(std::initializer_list<LayoutSolver::Term> terms, double constant, Relation relation, double priority)
    {
        if (m_constantsOnly) {
            if (m_cursor >= m_entries.size()) {
                m_mismatch = true;
                return;
            }
            Entry& kept = m_entries[m_cursor++];
            bool same = kept.source == nullptr && kept.relation == relation && kept.priority == priority && kept.termCount == terms.size();
            std::size_t i = 0;
            for (const auto& term : terms) {
                if (!same)
                    break;
                same = kept.terms[i].variable == term.variable && kept.terms[i].coefficient == term.coefficient;
                ++i;
            }
            if (!same)
                m_mismatch = true;
            kept.constant = constant;
            return;
        }
        Entry& entry = m_entries.emplace_back();
        for (const auto& term : terms)
            entry.addTerm(term.variable, term.coefficient);
        entry.constant = constant;
        entry.relation = relation;
        entry.priority = priority;
    }
    LayoutSolver::Variable addVariable() { return m_variableCount++; }
    bool reuse(KeptSolver& kept);
    bool buildConstants();
    void keepTree(KeptSolver& kept) const;
    void addRows();
    void addTerm(Entry& e, View* view, LayoutAttribute attribute, double factor, bool rightToLeft);
    int indexOf(const View* view) const;
    const Vars& varsOf(const View* view) const { return m_vars[static_cast<std::size_t>(indexOf(view))]; }

    View& m_root;
    bool m_fitting;
    LayoutSolver* m_solver = nullptr;
    std::unique_ptr<LayoutSolver> m_ownSolver;
    int m_variableCount = 0;
    std::vector<Entry> m_entries;
    std::vector<View*> m_order; // the tree, depth first
    std::vector<std::pair<const View*, int>> m_index; // by view, into m_order
    std::vector<char> m_needed; // by place in m_order
    std::vector<Vars> m_vars; // by place in m_order
    bool m_anyNeeded = false;
    std::vector<const Constraint*> m_constraints;
    std::uint64_t m_generation = 0;
    // Constants only: the rows are the kept solver's, add() checks each against its row and
    // writes its constant. m_cursor is the next row; any mismatch leaves the pass to build.
    bool m_constantsOnly = false;
    bool m_mismatch = false;
    std::size_t m_cursor = 0;
    bool m_shapeKnown = false;
};

void Pass::collect(View& view)
{
    m_order.push_back(&view);
    for (const auto& sub : view.subviews())
        collect(*sub);
}

// The place of `view` in the tree, or -1 when it is not in it.
int Pass::indexOf(const View* view) const
{
    const auto it = std::lower_bound(m_index.begin(), m_index.end(), view, [](const auto& item, const View* v) { return item.first < v; });
    return it != m_index.end() && it->first == view ? it->second : -1;
}

void Pass::markNeeded(View* view)
{
    for (View* v = view; v; v = v->superview()) {
        const int index = indexOf(v);
        if (index < 0 || m_needed[static_cast<std::size_t>(index)])
            break;
        m_needed[static_cast<std::size_t>(index)] = 1;
        m_anyNeeded = true;
    }
}

bool Pass::build()
{
    m_generation = s_structureGeneration.load(std::memory_order_relaxed);
    if (buildConstants())
        return true;
    collect(m_root);
    m_index.reserve(m_order.size());
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_index.emplace_back(m_order[i], static_cast<int>(i));
    std::sort(m_index.begin(), m_index.end());
    m_needed.assign(m_order.size(), 0);
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        View* view = m_order[i];
        for (const auto& c : view->constraints()) {
            if (!c->isActive())
                continue;
            View* first = c->firstItem();
            View* second = c->secondItem();
            const int firstIndex = indexOf(first);
            const int secondIndex = second ? indexOf(second) : firstIndex;
            if (firstIndex < 0 || secondIndex < 0)
                continue; // belongs to a larger tree's pass
            // Both items hold it: it is taken where the walk meets it first.
            if (static_cast<int>(i) != std::min(firstIndex, secondIndex))
                continue;
            m_constraints.push_back(c.get());
            markNeeded(first);
            markNeeded(second);
        }
        if (view != &m_root && !view->translatesAutoresizingMaskIntoConstraints())
            markNeeded(view);
    }
    if (!m_anyNeeded && !m_fitting)
        return false;
    m_needed[0] = 1; // the root

    m_vars.resize(m_order.size());
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        if (m_needed[i])
            m_vars[i] = {addVariable(), addVariable(), addVariable(), addVariable()};
    }
    addRows();
    return true;
}

// The kept solver's tree and rows with this pass's constants, when nothing but constants
// can have changed since it was built. False leaves the pass as it was.
bool Pass::buildConstants()
{
    auto& keptMap = keptSolvers(m_fitting);
    const auto it = keptMap.find(&m_root);
    if (it == keptMap.end() || it->second.root.get() != &m_root || !it->second.solver || it->second.generation != m_generation)
        return false;
    const KeptSolver& kept = it->second;
    m_order = kept.order;
    m_index = kept.index;
    m_needed = kept.needed;
    m_vars = kept.vars;
    m_constraints = kept.constraints;
    m_variableCount = kept.variables;
    m_entries = kept.entries;
    m_constantsOnly = true;
    addRows();
    m_constantsOnly = false;
    if (m_mismatch || m_cursor != m_entries.size()) {
        m_order.clear();
        m_index.clear();
        m_needed.clear();
        m_vars.clear();
        m_constraints.clear();
        m_entries.clear();
        m_variableCount = 0;
        m_cursor = 0;
        m_mismatch = false;
        return false;
    }
    m_shapeKnown = true;
    return true;
}

// Every row of the pass, in one order: a constants-only pass walks it again.
void Pass::addRows()
{
    // The root: at the origin, its size as it is (or as small as allowed when fitting).
    const Vars& r = m_vars[0];
    add({{r.x, 1}}, 0, Relation::Equal, LayoutSolver::required);
    add({{r.y, 1}}, 0, Relation::Equal, LayoutSolver::required);
    if (m_fitting) {
        add({{r.w, 1}}, 0, Relation::GreaterThanOrEqual, LayoutSolver::required);
        add({{r.h, 1}}, 0, Relation::GreaterThanOrEqual, LayoutSolver::required);
        add({{r.w, 1}}, 0, Relation::Equal, LayoutPriority::fittingSizeCompression);
        add({{r.h, 1}}, 0, Relation::Equal, LayoutPriority::fittingSizeCompression);
        addIntrinsic(m_root);
    } else {
        const Size size = m_root.frame().size;
        add({{r.w, 1}}, -size.width, Relation::Equal, LayoutSolver::required);
        add({{r.h, 1}}, -size.height, Relation::Equal, LayoutSolver::required);
    }

    for (std::size_t i = 1; i < m_order.size(); ++i) {
        View* view = m_order[i];
        if (!m_needed[i])
            continue;
        if (view->translatesAutoresizingMaskIntoConstraints())
            addFixedPlacement(*view);
        else
            addIntrinsic(*view);
    }
    for (const Constraint* c : m_constraints)
        addConstraint(*c);
    for (std::size_t i = 1; i < m_order.size(); ++i) {
        if (m_needed[i] && !m_order[i]->translatesAutoresizingMaskIntoConstraints())
            addStays(*m_order[i]);
    }
}

// A translating view sits at its frame inside its superview.
void Pass::addFixedPlacement(View& view)
{
    const Vars& v = varsOf(&view);
    const View& superview = *view.superview();
    const Vars& s = varsOf(&superview);
    const Rect f = view.frame();
    const graphics::Point sb = superview.bounds().origin;
    add({{v.w, 1}}, -f.width(), Relation::Equal, LayoutSolver::required);
    add({{v.h, 1}}, -f.height(), Relation::Equal, LayoutSolver::required);
    add({{v.x, 1}, {s.x, -1}}, -(f.x() - sb.x), Relation::Equal, LayoutSolver::required);
    if (superview.isFlipped())
        add({{v.y, 1}, {s.y, -1}}, -(f.y() - sb.y), Relation::Equal, LayoutSolver::required);
    else // v.y = s.y + s.h - (f.y - sb.y) - f.h
        add({{v.y, 1}, {s.y, -1}, {s.h, -1}}, f.y() - sb.y + f.height(), Relation::Equal, LayoutSolver::required);
}

void Pass::addIntrinsic(View& view)
{
    const Vars& v = varsOf(&view);
    const Size intrinsic = view.intrinsicContentSize();
    const struct {
        double value;
        LayoutSolver::Variable var;
        LayoutOrientation orientation;
    } axes[] = {{intrinsic.width, v.w, LayoutOrientation::Horizontal}, {intrinsic.height, v.h, LayoutOrientation::Vertical}};
    for (const auto& axis : axes) {
        if (axis.value < 0)
            continue;
        add({{axis.var, 1}}, -axis.value, Relation::LessThanOrEqual, view.contentHuggingPriority(axis.orientation));
        add({{axis.var, 1}}, -axis.value, Relation::GreaterThanOrEqual,
            view.contentCompressionResistancePriority(axis.orientation));
    }
}

void Pass::addStays(View& view)
{
    const Vars& v = varsOf(&view);
    const Rect inRoot = view.superview()->convertRectToView(view.frame(), &m_root);
    const double top = m_root.isFlipped() ? inRoot.y() - m_root.bounds().y() : m_root.bounds().maxY() - inRoot.maxY();
    const double left = inRoot.x() - m_root.bounds().x();
    add({{v.x, 1}}, -left, Relation::Equal, stayPriority);
    add({{v.y, 1}}, -top, Relation::Equal, stayPriority);
    add({{v.w, 1}}, -view.frame().width(), Relation::Equal, stayPriority);
    add({{v.h, 1}}, -view.frame().height(), Relation::Equal, stayPriority);
}

// Leading and trailing are measured in the reading direction: right to left, the leading
// edge is the right one and positive constants point left.
void Pass::addTerm(Entry& e, View* view, LayoutAttribute attribute, double factor, bool rightToLeft)
{
    const Vars& v = varsOf(view);
    switch (attribute) {
    case LayoutAttribute::Left: e.addTerm(v.x, factor); break;
    case LayoutAttribute::Right: e.addTerm(v.x, factor), e.addTerm(v.w, factor); break;
    case LayoutAttribute::CenterX: e.addTerm(v.x, factor), e.addTerm(v.w, factor * 0.5); break;
    case LayoutAttribute::Leading:
        if (rightToLeft)
            e.addTerm(v.x, -factor), e.addTerm(v.w, -factor);
        else
            e.addTerm(v.x, factor);
        break;
    case LayoutAttribute::Trailing:
        if (rightToLeft)
            e.addTerm(v.x, -factor);
        else
            e.addTerm(v.x, factor), e.addTerm(v.w, factor);
        break;
    case LayoutAttribute::Top: e.addTerm(v.y, factor); break;
    case LayoutAttribute::Bottom: e.addTerm(v.y, factor), e.addTerm(v.h, factor); break;
    case LayoutAttribute::CenterY: e.addTerm(v.y, factor), e.addTerm(v.h, factor * 0.5); break;
    case LayoutAttribute::Width: e.addTerm(v.w, factor); break;
    case LayoutAttribute::Height: e.addTerm(v.h, factor); break;
    case LayoutAttribute::NotAnAttribute: break;
    }
}

void Pass::addConstraint(const Constraint& c)
{
    if (m_constantsOnly) {
        // Its items, attributes, relation and priority are as the kept row has them: any
        // change there bumps the generation.
        if (m_cursor >= m_entries.size() || m_entries[m_cursor].source != &c) {
            m_mismatch = true;
            return;
        }
        m_entries[m_cursor++].constant = -c.constant();
        return;
    }
    const bool rightToLeft = c.firstItem()->userInterfaceLayoutDirection() == LayoutDirection::RightToLeft;
    Entry e;
    addTerm(e, c.firstItem(), c.firstAttribute(), 1.0, rightToLeft);
    if (c.secondItem())
        addTerm(e, c.secondItem(), c.secondAttribute(), -c.multiplier(), rightToLeft);
    e.constant = -c.constant();
    if (c.relation() == LayoutRelation::LessThanOrEqual)
        e.relation = Relation::LessThanOrEqual;
    else if (c.relation() == LayoutRelation::GreaterThanOrEqual)
        e.relation = Relation::GreaterThanOrEqual;
    e.priority = c.priority();
    e.source = &c;
    m_entries.push_back(e);
}

// The previous pass's solver, given this pass's constants, when nothing else changed and
// its answer is the only optimum (so a fresh solver could not land elsewhere).
bool Pass::reuse(KeptSolver& kept)
{
    if (!kept.solver || kept.variables != m_variableCount || kept.entries.size() != m_entries.size())
        return false;
    for (std::size_t i = 0; !m_shapeKnown && i < m_entries.size(); ++i) {
        if (!sameShape(kept.entries[i], m_entries[i]))
            return false;
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const double constant = m_entries[i].constant;
        if (constant != kept.entries[i].constant && !kept.solver->setConstant(i, constant))
            return false;
    }
    if (!kept.solver->resolve() || !kept.solver->hasUniqueSolution())
        return false;
    kept.entries = std::move(m_entries);
    if (!m_shapeKnown)
        keepTree(kept);
    m_solver = kept.solver.get();
    return true;
}

void Pass::solve()
{
    auto& kept = keptSolvers(m_fitting);
    auto it = kept.find(&m_root);
    if (it != kept.end() && it->second.root.get() == &m_root) {
        if (reuse(it->second)) {
            ++s_counters.reused;
            if (m_shapeKnown)
                ++s_counters.constantsOnly;
            return;
        }
        // Half-updated or of another shape: only a fresh build says what these rows give.
        kept.erase(it);
    }
    ++s_counters.fresh;
    m_ownSolver = std::make_unique<LayoutSolver>();
    m_solver = m_ownSolver.get();
    for (int i = 0; i < m_variableCount; ++i)
        m_solver->addVariable();
    bool complete = true;
    for (const Entry& entry : m_entries) {
        if (!m_solver->addConstraint(entry.expression(), entry.relation, entry.priority)) {
            complete = false;
            if (entry.source)
                foundation::SystemLog::write(
                    QStringLiteral("Unable to satisfy constraint, leaving it out: ") + entry.source->description());
        }
    }
    m_solver->solve();
    if (!complete)
        return; // which one is left out depends on the order: never patched, always rebuilt
    std::erase_if(kept, [](const auto& item) { return !item.second.root.get(); });
    KeptSolver& slot = kept[&m_root];
    slot.root = &m_root;
    slot.solver = std::move(m_ownSolver);
    slot.variables = m_variableCount;
    slot.entries = std::move(m_entries);
    keepTree(slot);
}

void Pass::keepTree(KeptSolver& kept) const
{
    kept.generation = m_generation;
    kept.order = m_order;
    kept.index = m_index;
    kept.needed = m_needed;
    kept.vars = m_vars;
    kept.constraints = m_constraints;
}

void Pass::apply()
{
    for (std::size_t i = 1; i < m_order.size(); ++i) {
        View* view = m_order[i];
        if (!m_needed[i] || view->translatesAutoresizingMaskIntoConstraints())
            continue;
        const Vars& v = m_vars[i];
        const View& superview = *view->superview();
        const Vars& s = varsOf(&superview);
        const graphics::Point sb = superview.bounds().origin;
        const double vx = m_solver->value(v.x), vy = m_solver->value(v.y);
        const double vw = std::max(0.0, m_solver->value(v.w)), vh = std::max(0.0, m_solver->value(v.h));
        const double sx = m_solver->value(s.x), sy = m_solver->value(s.y), sh = m_solver->value(s.h);
        const double x = vx - sx + sb.x;
        const double y = superview.isFlipped() ? vy - sy + sb.y : sb.y + sh - (vy - sy) - vh;
        view->setFrame(Rect(snapped(x), snapped(y), snapped(vw), snapped(vh)));
    }
}

void callLayoutHooks(View& view)
{
    view.layout();
    for (const auto& sub : view.subviews())
        callLayoutHooks(*sub);
}

} // namespace

void LayoutEngine::layout(View& root)
{
    {
        Pass pass(root, false);
        if (pass.build()) {
            pass.solve();
            pass.apply();
        }
    }
    callLayoutHooks(root);
    root.setNeedsLayout(false);
}

LayoutEngine::Counters LayoutEngine::counters()
{
    return s_counters;
}

void LayoutEngine::structureChanged()
{
    s_structureGeneration.fetch_add(1, std::memory_order_relaxed);
}

void LayoutEngine::discardKeptSolvers(const View& root)
{
    keptSolvers(false).erase(&root);
    keptSolvers(true).erase(&root);
}

Size LayoutEngine::fittingSize(View& view)
{
    Pass pass(view, true);
    pass.build();
    pass.solve();
    return pass.rootSize();
}

} // namespace platform::ui
