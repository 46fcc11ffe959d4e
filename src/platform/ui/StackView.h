#pragma once

#include "platform/ui/Constraint.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform::ui {

// A row or column of views, placed by constraints it keeps itself: one after the other
// with `spacing` between, flush with the stack's two ends along its axis, and aligned
// across it. Across the axis the stack is as wide (or tall) as its largest view unless
// something else sizes it. Defaults: spacing 8, centred across the axis.
class StackView : public View {
public:
    explicit StackView(LayoutOrientation orientation = LayoutOrientation::Horizontal);

    LayoutOrientation orientation() const { return m_orientation; }
    void setOrientation(LayoutOrientation orientation);
    // Leading, CenterX or Trailing for a column; Top, CenterY or Bottom for a row.
    LayoutAttribute alignment() const { return m_alignment; }
    void setAlignment(LayoutAttribute alignment);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);

    // Adopts `view` after the others and places it.
    template <typename T>
    T& addArrangedSubview(std::unique_ptr<T> view)
    {
        T& ref = addSubview(std::move(view));
        m_arranged.push_back(&ref);
        ref.setTranslatesAutoresizingMaskIntoConstraints(false);
        rebuild();
        return ref;
    }
    const std::vector<View*>& arrangedSubviews() const { return m_arranged; }

    void willRemoveSubview(View& subview) override;

private:
    void rebuild();

    LayoutOrientation m_orientation;
    LayoutAttribute m_alignment;
    double m_spacing = 8;
    std::vector<View*> m_arranged;
    std::vector<ConstraintRef> m_constraints;
};

} // namespace platform::ui
