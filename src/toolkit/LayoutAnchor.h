#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/View.h"

namespace quillory {

using platform::ui::ConstraintRef;
using platform::ui::LayoutAttribute;
using platform::ui::View;

// An anchor of a view made on demand by `Anchors`. Every operation returns a new,
// inactive constraint with the receiver as first item; the caller activates it. Item and
// attribute are read through the virtual getters, so a derived anchor is honoured. A pair
// that mixes axes is refused (a log line and an invalid constraint), never a crash.
class LayoutAnchor {
public:
    LayoutAnchor(View* item, LayoutAttribute attribute);
    virtual ~LayoutAnchor() = default;

    virtual View* item() const { return m_item; }
    virtual void setItem(View* item) { m_item = item; }
    virtual LayoutAttribute attribute() const { return m_attribute; }
    virtual void setAttribute(LayoutAttribute attribute) { m_attribute = attribute; }

    ConstraintRef constraintEqualTo(const LayoutAnchor& anchor, double constant = 0) const;
    ConstraintRef constraintGreaterThanOrEqualTo(const LayoutAnchor& anchor, double constant = 0) const;
    ConstraintRef constraintLessThanOrEqualTo(const LayoutAnchor& anchor, double constant = 0) const;

protected:
    ConstraintRef make(platform::ui::LayoutRelation relation, const LayoutAnchor* anchor, double multiplier, double constant) const;

private:
    View* m_item;
    LayoutAttribute m_attribute;
};

class LayoutXAxisAnchor;
class LayoutYAxisAnchor;
class LayoutDimension;

// The base operations, less those against the anchor kinds `A` and `B`: a pair of
// different axes does not compile (through base references it is refused at run time).
#define QUILLORY_REFUSE_ANCHOR_KINDS(A, B)                                                           \
    using LayoutAnchor::constraintEqualTo;                                                           \
    using LayoutAnchor::constraintGreaterThanOrEqualTo;                                              \
    using LayoutAnchor::constraintLessThanOrEqualTo;                                                 \
    ConstraintRef constraintEqualTo(const A&, double = 0) const = delete;                            \
    ConstraintRef constraintGreaterThanOrEqualTo(const A&, double = 0) const = delete;               \
    ConstraintRef constraintLessThanOrEqualTo(const A&, double = 0) const = delete;                  \
    ConstraintRef constraintEqualTo(const B&, double = 0) const = delete;                            \
    ConstraintRef constraintGreaterThanOrEqualTo(const B&, double = 0) const = delete;               \
    ConstraintRef constraintLessThanOrEqualTo(const B&, double = 0) const = delete;

class LayoutXAxisAnchor : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    QUILLORY_REFUSE_ANCHOR_KINDS(LayoutYAxisAnchor, LayoutDimension)
};

class LayoutYAxisAnchor : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    QUILLORY_REFUSE_ANCHOR_KINDS(LayoutXAxisAnchor, LayoutDimension)
};

class LayoutDimension : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    QUILLORY_REFUSE_ANCHOR_KINDS(LayoutXAxisAnchor, LayoutYAxisAnchor)

    ConstraintRef constraintEqualToConstant(double constant) const;
    ConstraintRef constraintGreaterThanOrEqualToConstant(double constant) const;
    ConstraintRef constraintLessThanOrEqualToConstant(double constant) const;
    // multiplier × the other dimension + constant
    ConstraintRef constraintEqualToMultiplied(const LayoutDimension& anchor, double multiplier, double constant = 0) const;
    ConstraintRef constraintGreaterThanOrEqualToMultiplied(const LayoutDimension& anchor, double multiplier, double constant = 0) const;
    ConstraintRef constraintLessThanOrEqualToMultiplied(const LayoutDimension& anchor, double multiplier, double constant = 0) const;
};

#undef QUILLORY_REFUSE_ANCHOR_KINDS

// Anchors of one view; each read makes a new anchor.
struct Anchors {
    View* item;

    LayoutXAxisAnchor leading() const { return {item, LayoutAttribute::Leading}; }
    LayoutXAxisAnchor trailing() const { return {item, LayoutAttribute::Trailing}; }
    LayoutXAxisAnchor left() const { return {item, LayoutAttribute::Left}; }
    LayoutXAxisAnchor right() const { return {item, LayoutAttribute::Right}; }
    LayoutXAxisAnchor centerX() const { return {item, LayoutAttribute::CenterX}; }
    LayoutYAxisAnchor top() const { return {item, LayoutAttribute::Top}; }
    LayoutYAxisAnchor bottom() const { return {item, LayoutAttribute::Bottom}; }
    LayoutYAxisAnchor centerY() const { return {item, LayoutAttribute::CenterY}; }
    LayoutDimension width() const { return {item, LayoutAttribute::Width}; }
    LayoutDimension height() const { return {item, LayoutAttribute::Height}; }
};

// Pins `subview` (already a subview of `view`) inside `view`'s edges, `inset` in from
// each: top, leading (the inset's left), bottom and trailing (its right). Both views stop
// translating their autoresizing masks.
void layoutWithSubview(View& view, View& subview, const platform::graphics::EdgeInsets& inset);

} // namespace quillory
