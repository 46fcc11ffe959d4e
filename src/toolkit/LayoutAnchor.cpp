/*
 * Turns pairs of view anchors into layout constraints. The public operations differ only in
 * relation, multiplier and constant, and all go through LayoutAnchor::make, which reads both
 * anchors and builds the constraint. layoutWithSubview uses the same anchors to pin one view
 * inside another and is the one function here that activates what it builds.
 */
#include "toolkit/LayoutAnchor.h"

namespace quillory {

using platform::ui::Constraint;
using platform::ui::LayoutRelation;

// The view is held as a plain pointer and not owned, so it must still exist when a constraint is
// made from the anchor.
LayoutAnchor::LayoutAnchor(View* item, LayoutAttribute attribute)
    : m_item(item)
    , m_attribute(attribute)
{
}

ConstraintRef LayoutAnchor::make(LayoutRelation relation, const LayoutAnchor* anchor, double multiplier, double constant) const
{
    // Reads as: this attribute, relation, multiplier times the other attribute plus constant. A
    // null anchor means there is no second item, which leaves the constant alone on the right
    // side.
    return Constraint::make(item(), attribute(), relation, anchor ? anchor->item() : nullptr,
                            anchor ? anchor->attribute() : LayoutAttribute::NotAnAttribute, multiplier, constant);
}

ConstraintRef LayoutAnchor::constraintEqualTo(const LayoutAnchor& anchor, double constant) const
{
    return make(LayoutRelation::Equal, &anchor, 1.0, constant);
}

ConstraintRef LayoutAnchor::constraintGreaterThanOrEqualTo(const LayoutAnchor& anchor, double constant) const
{
    return make(LayoutRelation::GreaterThanOrEqual, &anchor, 1.0, constant);
}

ConstraintRef LayoutAnchor::constraintLessThanOrEqualTo(const LayoutAnchor& anchor, double constant) const
{
    return make(LayoutRelation::LessThanOrEqual, &anchor, 1.0, constant);
}

ConstraintRef LayoutDimension::constraintEqualToConstant(double constant) const
{
    // Without a second item the multiplier has nothing to scale; 1.0 just fills the place.
    return make(LayoutRelation::Equal, nullptr, 1.0, constant);
}

ConstraintRef LayoutDimension::constraintGreaterThanOrEqualToConstant(double constant) const
{
    return make(LayoutRelation::GreaterThanOrEqual, nullptr, 1.0, constant);
}

ConstraintRef LayoutDimension::constraintLessThanOrEqualToConstant(double constant) const
{
    return make(LayoutRelation::LessThanOrEqual, nullptr, 1.0, constant);
}

ConstraintRef LayoutDimension::constraintEqualToMultiplied(const LayoutDimension& anchor, double multiplier, double constant) const
{
    // With multiplier 0.5 and constant 10, a dimension of 200 on the other side asks for 110 here.
    return make(LayoutRelation::Equal, &anchor, multiplier, constant);
}

ConstraintRef LayoutDimension::constraintGreaterThanOrEqualToMultiplied(const LayoutDimension& anchor, double multiplier, double constant) const
{
    return make(LayoutRelation::GreaterThanOrEqual, &anchor, multiplier, constant);
}

ConstraintRef LayoutDimension::constraintLessThanOrEqualToMultiplied(const LayoutDimension& anchor, double multiplier, double constant) const
{
    return make(LayoutRelation::LessThanOrEqual, &anchor, multiplier, constant);
}

void layoutWithSubview(View& view, View& subview, const platform::graphics::EdgeInsets& inset)
{
    // Constraints derived from the autoresizing masks could conflict with the four below. As this
    // also applies to the outer view, its own place and size have to come from constraints set
    // elsewhere.
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    subview.setTranslatesAutoresizingMaskIntoConstraints(false);
    // These are needed only while the constraints are built, since make passes on the view pointer
    // and attribute, not the anchor. With insets of 10 all round, a 200 by 100 outer view gives
    // the subview 180 by 80.
    const Anchors outer{&view};
    const Anchors inner{&subview};
    // The subview is the first item, so positive insets move its edges inwards
    // (top and bottom constants are measured downwards).
    Constraint::activate({
        inner.top().constraintEqualTo(outer.top(), inset.top),
        inner.leading().constraintEqualTo(outer.leading(), inset.left),
        inner.bottom().constraintEqualTo(outer.bottom(), -inset.bottom),
        inner.trailing().constraintEqualTo(outer.trailing(), -inset.right),
    });
}

} // namespace quillory
