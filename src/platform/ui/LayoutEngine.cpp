#include "platform/ui/LayoutEngine.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/LayoutSolver.h"
#include "platform/ui/View.h"

#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>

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

double snapped(double v)
{
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-6 ? r : v;
}

class Pass {
public:
    Pass(View& root, bool fitting) : m_root(root), m_fitting(fitting) {}

    bool build();
    void solve() { m_solver.solve(); }
    void apply();
    Size rootSize() const
    {
        const Vars& v = m_vars.at(&m_root);
        return {snapped(m_solver.value(v.w)), snapped(m_solver.value(v.h))};
    }

private:
    void collect(View& view);
    void markNeeded(View* view);
    void addFixedPlacement(View& view);
    void addIntrinsic(View& view);
    void addStays(View& view);
    bool addConstraint(const Constraint& c);
    void addTerm(LayoutSolver::Expression& e, View* view, LayoutAttribute attribute, double factor, bool rightToLeft);

    View& m_root;
    bool m_fitting;
    LayoutSolver m_solver;
    std::vector<View*> m_order;
    std::unordered_set<const View*> m_inTree;
    std::unordered_set<const View*> m_needed;
    std::unordered_map<const View*, Vars> m_vars;
    std::vector<const Constraint*> m_constraints;
};

void Pass::collect(View& view)
{
    m_order.push_back(&view);
    m_inTree.insert(&view);
    for (const auto& sub : view.subviews())
        collect(*sub);
}

void Pass::markNeeded(View* view)
{
    for (View* v = view; v && m_inTree.count(v); v = v->superview()) {
        if (!m_needed.insert(v).second)
            break;
    }
}

bool Pass::build()
{
    collect(m_root);
    std::unordered_set<const Constraint*> seen;
    for (View* view : m_order) {
        for (const auto& c : view->constraints()) {
            if (!c->isActive() || !seen.insert(c.get()).second)
                continue;
            if (!m_inTree.count(c->firstItem()) || (c->secondItem() && !m_inTree.count(c->secondItem())))
                continue; // belongs to a larger tree's pass
            m_constraints.push_back(c.get());
            markNeeded(c->firstItem());
            markNeeded(c->secondItem());
        }
        if (view != &m_root && !view->translatesAutoresizingMaskIntoConstraints())
            markNeeded(view);
    }
    if (m_needed.empty() && !m_fitting)
        return false;
    m_needed.insert(&m_root);

    for (View* view : m_order) {
        if (!m_needed.count(view))
            continue;
        m_vars[view] = {m_solver.addVariable(), m_solver.addVariable(), m_solver.addVariable(), m_solver.addVariable()};
    }

    // The root: at the origin, its size as it is (or as small as allowed when fitting).
    const Vars& r = m_vars.at(&m_root);
    m_solver.addConstraint({{{r.x, 1}}, 0}, Relation::Equal, LayoutSolver::required);
    m_solver.addConstraint({{{r.y, 1}}, 0}, Relation::Equal, LayoutSolver::required);
    if (m_fitting) {
        m_solver.addConstraint({{{r.w, 1}}, 0}, Relation::GreaterThanOrEqual, LayoutSolver::required);
        m_solver.addConstraint({{{r.h, 1}}, 0}, Relation::GreaterThanOrEqual, LayoutSolver::required);
        m_solver.addConstraint({{{r.w, 1}}, 0}, Relation::Equal, LayoutPriority::fittingSizeCompression);
        m_solver.addConstraint({{{r.h, 1}}, 0}, Relation::Equal, LayoutPriority::fittingSizeCompression);
        addIntrinsic(m_root);
    } else {
        const Size size = m_root.frame().size;
        m_solver.addConstraint({{{r.w, 1}}, -size.width}, Relation::Equal, LayoutSolver::required);
        m_solver.addConstraint({{{r.h, 1}}, -size.height}, Relation::Equal, LayoutSolver::required);
    }

    for (View* view : m_order) {
        if (view == &m_root || !m_needed.count(view))
            continue;
        if (view->translatesAutoresizingMaskIntoConstraints())
            addFixedPlacement(*view);
        else
            addIntrinsic(*view);
    }
    for (const Constraint* c : m_constraints) {
        if (!addConstraint(*c))
            foundation::SystemLog::write(QStringLiteral("Unable to satisfy constraint, leaving it out: ") + c->description());
    }
    for (View* view : m_order) {
        if (view != &m_root && m_needed.count(view) && !view->translatesAutoresizingMaskIntoConstraints())
            addStays(*view);
    }
    return true;
}

// A translating view sits at its frame inside its superview.
void Pass::addFixedPlacement(View& view)
{
    const Vars& v = m_vars.at(&view);
    const View& superview = *view.superview();
    const Vars& s = m_vars.at(&superview);
    const Rect f = view.frame();
    const graphics::Point sb = superview.bounds().origin;
    m_solver.addConstraint({{{v.w, 1}}, -f.width()}, Relation::Equal, LayoutSolver::required);
    m_solver.addConstraint({{{v.h, 1}}, -f.height()}, Relation::Equal, LayoutSolver::required);
    m_solver.addConstraint({{{v.x, 1}, {s.x, -1}}, -(f.x() - sb.x)}, Relation::Equal, LayoutSolver::required);
    if (superview.isFlipped())
        m_solver.addConstraint({{{v.y, 1}, {s.y, -1}}, -(f.y() - sb.y)}, Relation::Equal, LayoutSolver::required);
    else // v.y = s.y + s.h - (f.y - sb.y) - f.h
        m_solver.addConstraint({{{v.y, 1}, {s.y, -1}, {s.h, -1}}, f.y() - sb.y + f.height()}, Relation::Equal, LayoutSolver::required);
}

void Pass::addIntrinsic(View& view)
{
    const Vars& v = m_vars.at(&view);
    const Size intrinsic = view.intrinsicContentSize();
    const struct {
        double value;
        LayoutSolver::Variable var;
        LayoutOrientation orientation;
    } axes[] = {{intrinsic.width, v.w, LayoutOrientation::Horizontal}, {intrinsic.height, v.h, LayoutOrientation::Vertical}};
    for (const auto& axis : axes) {
        if (axis.value < 0)
            continue;
        m_solver.addConstraint({{{axis.var, 1}}, -axis.value}, Relation::LessThanOrEqual, view.contentHuggingPriority(axis.orientation));
        m_solver.addConstraint({{{axis.var, 1}}, -axis.value}, Relation::GreaterThanOrEqual,
            view.contentCompressionResistancePriority(axis.orientation));
    }
}

void Pass::addStays(View& view)
{
    const Vars& v = m_vars.at(&view);
    const Rect inRoot = view.superview()->convertRectToView(view.frame(), &m_root);
    const double top = m_root.isFlipped() ? inRoot.y() - m_root.bounds().y() : m_root.bounds().maxY() - inRoot.maxY();
    const double left = inRoot.x() - m_root.bounds().x();
    m_solver.addConstraint({{{v.x, 1}}, -left}, Relation::Equal, stayPriority);
    m_solver.addConstraint({{{v.y, 1}}, -top}, Relation::Equal, stayPriority);
    m_solver.addConstraint({{{v.w, 1}}, -view.frame().width()}, Relation::Equal, stayPriority);
    m_solver.addConstraint({{{v.h, 1}}, -view.frame().height()}, Relation::Equal, stayPriority);
}

// Leading and trailing are measured in the reading direction: right to left, the leading
// edge is the right one and positive constants point left.
void Pass::addTerm(LayoutSolver::Expression& e, View* view, LayoutAttribute attribute, double factor, bool rightToLeft)
{
    const Vars& v = m_vars.at(view);
    switch (attribute) {
    case LayoutAttribute::Left: e.terms.push_back({v.x, factor}); break;
    case LayoutAttribute::Right: e.terms.push_back({v.x, factor}), e.terms.push_back({v.w, factor}); break;
    case LayoutAttribute::CenterX: e.terms.push_back({v.x, factor}), e.terms.push_back({v.w, factor * 0.5}); break;
    case LayoutAttribute::Leading:
        if (rightToLeft)
            e.terms.push_back({v.x, -factor}), e.terms.push_back({v.w, -factor});
        else
            e.terms.push_back({v.x, factor});
        break;
    case LayoutAttribute::Trailing:
        if (rightToLeft)
            e.terms.push_back({v.x, -factor});
        else
            e.terms.push_back({v.x, factor}), e.terms.push_back({v.w, factor});
        break;
    case LayoutAttribute::Top: e.terms.push_back({v.y, factor}); break;
    case LayoutAttribute::Bottom: e.terms.push_back({v.y, factor}), e.terms.push_back({v.h, factor}); break;
    case LayoutAttribute::CenterY: e.terms.push_back({v.y, factor}), e.terms.push_back({v.h, factor * 0.5}); break;
    case LayoutAttribute::Width: e.terms.push_back({v.w, factor}); break;
    case LayoutAttribute::Height: e.terms.push_back({v.h, factor}); break;
    case LayoutAttribute::NotAnAttribute: break;
    }
}

bool Pass::addConstraint(const Constraint& c)
{
    const bool rightToLeft = c.firstItem()->userInterfaceLayoutDirection() == LayoutDirection::RightToLeft;
    LayoutSolver::Expression e;
    addTerm(e, c.firstItem(), c.firstAttribute(), 1.0, rightToLeft);
    if (c.secondItem())
        addTerm(e, c.secondItem(), c.secondAttribute(), -c.multiplier(), rightToLeft);
    e.constant = -c.constant();
    Relation relation = Relation::Equal;
    if (c.relation() == LayoutRelation::LessThanOrEqual)
        relation = Relation::LessThanOrEqual;
    else if (c.relation() == LayoutRelation::GreaterThanOrEqual)
        relation = Relation::GreaterThanOrEqual;
    return m_solver.addConstraint(e, relation, c.priority());
}

void Pass::apply()
{
    for (View* view : m_order) {
        if (view == &m_root || !m_needed.count(view) || view->translatesAutoresizingMaskIntoConstraints())
            continue;
        const Vars& v = m_vars.at(view);
        const View& superview = *view->superview();
        const Vars& s = m_vars.at(&superview);
        const graphics::Point sb = superview.bounds().origin;
        const double vx = m_solver.value(v.x), vy = m_solver.value(v.y);
        const double vw = std::max(0.0, m_solver.value(v.w)), vh = std::max(0.0, m_solver.value(v.h));
        const double sx = m_solver.value(s.x), sy = m_solver.value(s.y), sh = m_solver.value(s.h);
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

Size LayoutEngine::fittingSize(View& view)
{
    Pass pass(view, true);
    pass.build();
    pass.solve();
    return pass.rootSize();
}

} // namespace platform::ui
