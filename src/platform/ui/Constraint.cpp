/*
 * Builds, checks and describes layout constraints between views, and switches them on and off.
 * `make()` tests whether the attributes fit together, while `setActive()` tests whether the views
 * share a tree, which may become true only later. An active constraint is referenced by its views,
 * and it reaches them through weak handles that read null once a view is gone. Changes to an
 * active constraint mark both views for layout; priority and activation changes also go to
 * `LayoutEngine::structureChanged()`.
 */
#include "platform/ui/Constraint.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace platform::ui {

namespace {

// Only attributes of the same family can be related. Leading and trailing are kept apart from left
// and right because the side they mean depends on the layout direction.
enum class Family { None, Horizontal, Directional, Vertical, Dimension };

Family familyOf(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Right:
    case LayoutAttribute::CenterX:
        return Family::Horizontal;
    case LayoutAttribute::Leading:
    case LayoutAttribute::Trailing:
        return Family::Directional;
    case LayoutAttribute::Top:
    case LayoutAttribute::Bottom:
    case LayoutAttribute::CenterY:
        return Family::Vertical;
    case LayoutAttribute::Width:
    case LayoutAttribute::Height:
        return Family::Dimension;
    case LayoutAttribute::NotAnAttribute:
        break;
    }
    return Family::None;
}

QString relationText(LayoutRelation relation)
{
    switch (relation) {
    case LayoutRelation::LessThanOrEqual: return QStringLiteral("<=");
    case LayoutRelation::Equal: return QStringLiteral("==");
    case LayoutRelation::GreaterThanOrEqual: return QStringLiteral(">=");
    }
    return {};
}

// Falls back from the identifier to the accessibility identifier and then to the address, so that
// a log line can still tell unnamed views apart.
QString itemName(const View* view)
{
    if (!view)
        return QStringLiteral("nil");
    if (!view->identifier().isEmpty())
        return view->identifier();
    if (!view->accessibilityIdentifier().isEmpty())
        return view->accessibilityIdentifier();
    return QStringLiteral("View(0x%1)").arg(reinterpret_cast<quintptr>(view), 0, 16);
}

// Why a pair cannot make a constraint; empty when it can.
QString refusal(const View* first, LayoutAttribute a1, const View* second, LayoutAttribute a2)
{
    if (!first || a1 == LayoutAttribute::NotAnAttribute)
        return QStringLiteral("a constraint needs a first item and attribute");
    const Family f1 = familyOf(a1);
    if (!second || a2 == LayoutAttribute::NotAnAttribute) {
        // At least one of the two is missing here, so this catches exactly one being present. With
        // both missing, a width or height may equal a constant, but a left edge may not.
        if (second || a2 != LayoutAttribute::NotAnAttribute)
            return QStringLiteral("a second item needs an attribute, and an attribute an item");
        if (f1 != Family::Dimension)
            return QStringLiteral("a position cannot equal a constant alone");
        return {};
    }
    const Family f2 = familyOf(a2);
    if (f1 == f2)
        return {};
    if ((f1 == Family::Horizontal && f2 == Family::Directional) || (f1 == Family::Directional && f2 == Family::Horizontal))
        return QStringLiteral("leading/trailing cannot be related to left/right");
    return QStringLiteral("attributes of different axes or kinds cannot be related");
}

// Two views can be related only inside one tree.
bool shareTree(const View* a, const View* b)
{
    // A constraint against a constant has no second view to look for.
    if (!b)
        return true;
    const View* ra = a;
    while (ra->superview())
        ra = ra->superview();
    const View* rb = b;
    while (rb->superview())
        rb = rb->superview();
    return ra == rb;
}

} // namespace

QString layoutAttributeName(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::NotAnAttribute: return QStringLiteral("notAnAttribute");
    case LayoutAttribute::Left: return QStringLiteral("left");
    case LayoutAttribute::Right: return QStringLiteral("right");
    case LayoutAttribute::Top: return QStringLiteral("top");
    case LayoutAttribute::Bottom: return QStringLiteral("bottom");
    case LayoutAttribute::Leading: return QStringLiteral("leading");
    case LayoutAttribute::Trailing: return QStringLiteral("trailing");
    case LayoutAttribute::Width: return QStringLiteral("width");
    case LayoutAttribute::Height: return QStringLiteral("height");
    case LayoutAttribute::CenterX: return QStringLiteral("centerX");
    case LayoutAttribute::CenterY: return QStringLiteral("centerY");
    }
    return {};
}

// Never returns null: a pair that does not fit is logged and yields an object marked invalid,
// which `setActive()` later refuses to activate.
std::shared_ptr<Constraint> Constraint::make(View* firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
    View* secondItem, LayoutAttribute secondAttribute, double multiplier, double constant)
{
    std::shared_ptr<Constraint> c(new Constraint());
    c->m_first = firstItem;
    c->m_firstAttribute = firstAttribute;
    c->m_relation = relation;
    c->m_second = secondItem;
    c->m_secondAttribute = secondAttribute;
    c->m_multiplier = multiplier;
    c->m_constant = constant;
    // Checked after the fields are filled in, because the logged description reads them.
    const QString why = refusal(firstItem, firstAttribute, secondItem, secondAttribute);
    if (!why.isEmpty()) {
        c->m_valid = false;
        foundation::SystemLog::write(QStringLiteral("Assertion failed: invalid layout constraint %1: %2")
                                         .arg(c->description(), why));
    }
    return c;
}

// Each entry is activated on its own, in order; null entries are skipped and a refused one does
// not stop the rest.
void Constraint::activate(const std::vector<std::shared_ptr<Constraint>>& constraints)
{
    for (const auto& c : constraints) {
        if (c)
            c->setActive(true);
    }
}

void Constraint::deactivate(const std::vector<std::shared_ptr<Constraint>>& constraints)
{
    for (const auto& c : constraints) {
        if (c)
            c->setActive(false);
    }
}

Constraint::~Constraint() = default;

void Constraint::invalidateLayout()
{
    if (View* first = m_first.get())
        first->setNeedsLayout();
    if (View* second = m_second.get())
        second->setNeedsLayout();
}

// Cheaper than a priority change: the views are laid out again, but the engine is not told of a
// new structure.
void Constraint::setConstant(double constant)
{
    if (constant == m_constant)
        return;
    m_constant = constant;
    if (m_active)
        invalidateLayout();
}

void Constraint::setPriority(double priority)
{
    // Out-of-range values are pulled in, so 0 becomes 1. The comparison comes after this, so a
    // value that clamps to the current priority changes nothing.
    priority = std::clamp(priority, 1.0, LayoutPriority::required);
    if (priority == m_priority)
        return;
    m_priority = priority;
    LayoutEngine::structureChanged();
    if (m_active)
        invalidateLayout();
}

void Constraint::setActive(bool active)
{
    if (active == m_active)
        return;
    LayoutEngine::structureChanged();
    if (active) {
        if (!m_valid) {
            foundation::SystemLog::write(QStringLiteral("Ignoring activation of invalid constraint ") + description());
            return;
        }
        // The null test must come first, as `shareTree()` follows the first view's parents without
        // checking it.
        if (!m_first || !shareTree(m_first.get(), m_second.get())) {
            foundation::SystemLog::write(QStringLiteral("Cannot activate constraint with items in different view trees: ") + description());
            return;
        }
        m_active = true;
        // The views take shared references, which works only because `make()` puts every
        // constraint in a `shared_ptr`.
        const auto self = shared_from_this();
        m_first->addConstraintReference(self);
        if (View* second = m_second.get())
            second->addConstraintReference(self);
        invalidateLayout();
        return;
    }
    // Cleared before the references go, so a nested call to deactivate returns at once.
    m_active = false;
    invalidateLayout();
    // Keep this alive while the views drop their references.
    const auto self = shared_from_this();
    if (View* first = m_first.get())
        first->removeConstraintReference(this);
    if (View* second = m_second.get())
        second->removeConstraintReference(this);
}

// One item is being destroyed (its weak handle already reads null); the other, if any,
// lets go of the constraint.
void Constraint::itemDestroyed()
{
    // The other view may hold the last reference, so this one keeps the object alive until the end
    // of the method.
    const auto self = shared_from_this();
    LayoutEngine::structureChanged();
    m_active = false;
    // The destroyed item reads null, so whichever handle still answers is the survivor. If neither
    // does, there is nothing to release.
    if (View* other = m_first.get() ? m_first.get() : m_second.get()) {
        other->removeConstraintReference(this);
        other->setNeedsLayout();
    }
}

// Produces text such as `a.left == 2*b.right + 8`, leaving out a multiplier of 1 and a constant of
// 0. Without a second attribute the constant always appears, as in `a.width >= 100`.
QString Constraint::description() const
{
    QString text = itemName(m_first.get()) + QLatin1Char('.') + layoutAttributeName(m_firstAttribute) + QLatin1Char(' ')
        + relationText(m_relation) + QLatin1Char(' ');
    if (m_secondAttribute != LayoutAttribute::NotAnAttribute) {
        if (m_multiplier != 1.0)
            text += QString::number(m_multiplier) + QLatin1Char('*');
        text += itemName(m_second.get()) + QLatin1Char('.') + layoutAttributeName(m_secondAttribute);
        // The sign is written as the operator, so a constant of -8 reads ` - 8`.
        if (m_constant != 0)
            text += (m_constant > 0 ? QStringLiteral(" + ") : QStringLiteral(" - ")) + QString::number(std::abs(m_constant));
    } else {
        text += QString::number(m_constant);
    }
    // Only a priority below required is shown.
    if (m_priority < LayoutPriority::required)
        text += QStringLiteral(" @%1").arg(m_priority);
    return text;
}

} // namespace platform::ui
