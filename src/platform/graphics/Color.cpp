/*
 * Turns fixed and system colours into concrete components and QColors. A system colour stores just
 * its identity and an optional alpha; resolved() looks its components up in systemComponents()
 * when they are needed, so a stored colour follows a change of theme. The appearance comes from
 * two process-wide slots: the drawing override, which ScopedDrawingAppearance sets and puts back,
 * and then the installed provider.
 */
#include "platform/graphics/Color.h"

#include <algorithm>

namespace platform::graphics {

namespace {

Color::AppearanceProvider& provider()
{
    static Color::AppearanceProvider p;
    return p;
}

std::optional<Appearance>& drawingAppearance()
{
    static std::optional<Appearance> a;
    return a;
}

Color systemComponents(SystemColor which, bool dark)
{
    switch (which) {
    case SystemColor::Label:
        return dark ? Color(1, 1, 1, 0.85) : Color(0, 0, 0, 0.85);
    case SystemColor::SecondaryLabel:
        return dark ? Color(1, 1, 1, 0.55) : Color(0, 0, 0, 0.5);
    case SystemColor::PlaceholderText:
        // Strong enough to read (3:1 on its field's ground), still fainter than a label.
        return dark ? Color(1, 1, 1, 0.45) : Color(0, 0, 0, 0.45);
    case SystemColor::DisabledControlText:
        return dark ? Color(1, 1, 1, 0.45) : Color(0, 0, 0, 0.45);
    case SystemColor::SelectedMenuItem:
        return dark ? Color(0.0, 0.35, 0.82, 1) : Color(0.0, 0.39, 0.88, 1);
    case SystemColor::SelectedMenuItemText:
        return Color(1, 1, 1, 1);
    case SystemColor::ControlAccent:
        return dark ? Color(0.04, 0.52, 1.0, 1) : Color(0.0, 0.48, 1.0, 1);
    }
    return Color::black();
}

} // namespace

Color Color::system(SystemColor which)
{
    Color c;
    c.m_system = which;
    return c;
}

Color Color::withAlpha(double alpha) const
{
    Color c = *this;
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (m_system)
        c.m_alphaOverride = alpha;
    else
        c.m_a = alpha;
    return c;
}

Color Color::resolved() const
{
    if (!m_system)
        return *this;
    return resolved(currentAppearance());
}

Color Color::resolved(Appearance appearance) const
{
    if (!m_system)
        return *this;
    Color c = systemComponents(*m_system, isDark(appearance));
    if (m_alphaOverride >= 0)
        c.m_a = m_alphaOverride;
    return c;
}

QColor Color::toQColor() const
{
    // resolved() has already fixed the components, so the Light passed on has no effect.
    return resolved().toQColor(Appearance::Light);
}

QColor Color::toQColor(Appearance appearance) const
{
    const Color c = resolved(appearance);
    auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(clamp01(c.m_r)), float(clamp01(c.m_g)), float(clamp01(c.m_b)), float(clamp01(c.m_a)));
}

Color Color::fromQColor(const QColor& q)
{
    const QColor c = q.toRgb();
    return Color(c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

bool Color::operator==(const Color& o) const
{
    // A dynamic colour never equals a fixed one, even if both look the same at the moment.
    if (m_system || o.m_system)
        return m_system == o.m_system && m_alphaOverride == o.m_alphaOverride;
    return m_r == o.m_r && m_g == o.m_g && m_b == o.m_b && m_a == o.m_a;
}

void Color::setAppearanceProvider(AppearanceProvider p)
{
    provider() = std::move(p);
}

Appearance Color::currentAppearance()
{
    if (drawingAppearance())
        return *drawingAppearance();
    if (provider())
        return provider()();
    return Appearance::Light;
}

// Without a value the scope changes nothing, and an enclosing scope's appearance stays in force.
// Nested scopes must end in reverse order, since each puts back what it found.
ScopedDrawingAppearance::ScopedDrawingAppearance(std::optional<Appearance> appearance)
    : m_active(appearance.has_value()), m_previous(drawingAppearance())
{
    if (m_active)
        drawingAppearance() = appearance;
}

ScopedDrawingAppearance::~ScopedDrawingAppearance()
{
    if (m_active)
        drawingAppearance() = m_previous;
}

} // namespace platform::graphics
