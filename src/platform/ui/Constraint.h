#pragma once

#include "platform/foundation/Weak.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform::ui {

class View;

enum class LayoutAttribute {
    NotAnAttribute,
    Left,
    Right,
    Top,
    Bottom,
    Leading,
    Trailing,
    Width,
    Height,
    CenterX,
    CenterY,
};

enum class LayoutRelation { LessThanOrEqual, Equal, GreaterThanOrEqual };

// 1000 is required; anything lower is as close as possible, higher priorities first.
namespace LayoutPriority {
constexpr double required = 1000;
constexpr double defaultHigh = 750;
constexpr double windowSizeStayPut = 500;
constexpr double defaultLow = 250;
constexpr double fittingSizeCompression = 50;
} // namespace LayoutPriority

enum class LayoutOrientation { Horizontal, Vertical };

QString layoutAttributeName(LayoutAttribute attribute);

// first.attribute1 relation multiplier * second.attribute2 + constant
//
// Top, bottom and centerY are measured downwards, as in the documents' layouts: a
// positive constant on `a.top == b.top + c` puts a below b's top. Everything else in
// the view tree is y-up; the layout pass converts.
//
// Constraints are shared: the caller may keep one to change its constant or deactivate
// it, and the views it relates hold it while it is active. A view going away deactivates
// its constraints.
class Constraint : public std::enable_shared_from_this<Constraint> {
public:
    // Refuses (with a log line, never a crash) a pair that mixes axes, leading/trailing with
    // left/right, or positions with sizes, and a constant-only position. The refused
    // constraint is returned invalid: activating it does nothing.
    static std::shared_ptr<Constraint> make(View* firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
        View* secondItem, LayoutAttribute secondAttribute, double multiplier, double constant);

    static void activate(const std::vector<std::shared_ptr<Constraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<Constraint>>& constraints);

    ~Constraint();
    Constraint(const Constraint&) = delete;
    Constraint& operator=(const Constraint&) = delete;

    // Held weakly: nullptr once the view is gone.
    View* firstItem() const { return m_first.get(); }
    LayoutAttribute firstAttribute() const { return m_firstAttribute; }
    LayoutRelation relation() const { return m_relation; }
    View* secondItem() const { return m_second.get(); }
    LayoutAttribute secondAttribute() const { return m_secondAttribute; }
    double multiplier() const { return m_multiplier; }

    double constant() const { return m_constant; }
    void setConstant(double constant);
    double priority() const { return m_priority; }
    // Clamped to 1...1000.
    void setPriority(double priority);

    bool isValid() const { return m_valid; }
    bool isActive() const { return m_active; }
    // Activating needs both items in one view tree; otherwise it is refused with a log line.
    void setActive(bool active);

    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }

    QString description() const;

private:
    Constraint() = default;
    friend class View;
    void itemDestroyed();
    void invalidateLayout();

    foundation::WeakRef<View> m_first;
    LayoutAttribute m_firstAttribute = LayoutAttribute::NotAnAttribute;
    LayoutRelation m_relation = LayoutRelation::Equal;
    foundation::WeakRef<View> m_second;
    LayoutAttribute m_secondAttribute = LayoutAttribute::NotAnAttribute;
    double m_multiplier = 1;
    double m_constant = 0;
    double m_priority = LayoutPriority::required;
    bool m_valid = true;
    bool m_active = false;
    QString m_identifier;
};

using ConstraintRef = std::shared_ptr<Constraint>;

// Anchors typed by axis: an x-axis anchor only relates to x-axis anchors, a y-axis
// anchor to y-axis ones, a dimension to dimensions, so mixing axes does not compile.
// Within the x axis, leading/trailing against left/right is refused at run time.
template <typename Self>
class LayoutAnchorBase {
public:
    LayoutAnchorBase(View* item, LayoutAttribute attribute) : m_item(item), m_attribute(attribute) {}
    View* item() const { return m_item; }
    LayoutAttribute attribute() const { return m_attribute; }

    ConstraintRef constraintEqualTo(const Self& other, double constant = 0) const
    {
        return make(other, LayoutRelation::Equal, 1, constant);
    }
    ConstraintRef constraintGreaterThanOrEqualTo(const Self& other, double constant = 0) const
    {
        return make(other, LayoutRelation::GreaterThanOrEqual, 1, constant);
    }
    ConstraintRef constraintLessThanOrEqualTo(const Self& other, double constant = 0) const
    {
        return make(other, LayoutRelation::LessThanOrEqual, 1, constant);
    }

protected:
    ConstraintRef make(const Self& other, LayoutRelation relation, double multiplier, double constant) const
    {
        return Constraint::make(m_item, m_attribute, relation, other.m_item, other.m_attribute, multiplier, constant);
    }
    View* m_item;
    LayoutAttribute m_attribute;
};

class XAxisAnchor : public LayoutAnchorBase<XAxisAnchor> {
public:
    using LayoutAnchorBase::LayoutAnchorBase;
};

class YAxisAnchor : public LayoutAnchorBase<YAxisAnchor> {
public:
    using LayoutAnchorBase::LayoutAnchorBase;
};

class DimensionAnchor : public LayoutAnchorBase<DimensionAnchor> {
public:
    using LayoutAnchorBase::LayoutAnchorBase;

    ConstraintRef constraintEqualToConstant(double constant) const { return constantOnly(LayoutRelation::Equal, constant); }
    ConstraintRef constraintGreaterThanOrEqualToConstant(double constant) const
    {
        return constantOnly(LayoutRelation::GreaterThanOrEqual, constant);
    }
    ConstraintRef constraintLessThanOrEqualToConstant(double constant) const
    {
        return constantOnly(LayoutRelation::LessThanOrEqual, constant);
    }
    // multiplier * other + constant
    ConstraintRef constraintEqualToMultiplied(const DimensionAnchor& other, double multiplier, double constant = 0) const
    {
        return make(other, LayoutRelation::Equal, multiplier, constant);
    }
    ConstraintRef constraintGreaterThanOrEqualToMultiplied(const DimensionAnchor& other, double multiplier, double constant = 0) const
    {
        return make(other, LayoutRelation::GreaterThanOrEqual, multiplier, constant);
    }
    ConstraintRef constraintLessThanOrEqualToMultiplied(const DimensionAnchor& other, double multiplier, double constant = 0) const
    {
        return make(other, LayoutRelation::LessThanOrEqual, multiplier, constant);
    }

private:
    ConstraintRef constantOnly(LayoutRelation relation, double constant) const
    {
        return Constraint::make(m_item, m_attribute, relation, nullptr, LayoutAttribute::NotAnAttribute, 1, constant);
    }
};

} // namespace platform::ui
