#pragma once

#include <QColor>

#include <functional>
#include <optional>

namespace platform::graphics {

// How drawn content looks: the system's light or dark theme, or a view subtree's
// vibrant appearance. Dynamic colours resolve against it when they are drawn.
enum class Appearance { Light, Dark, VibrantLight, VibrantDark };

inline bool isDark(Appearance a) { return a == Appearance::Dark || a == Appearance::VibrantDark; }

// The system's semantic colours; their components depend on the appearance.
enum class SystemColor {
    Label,
    SecondaryLabel,
    PlaceholderText,
    DisabledControlText,
    SelectedMenuItem,      // the highlight behind a selected item
    SelectedMenuItemText,
    ControlAccent,
};

// An sRGB colour with float components 0…1 and alpha, or a system colour that stays
// dynamic when stored and is resolved for the current appearance when drawn.
class Color {
public:
    constexpr Color() = default; // clear
    constexpr Color(double r, double g, double b, double a = 1.0) : m_r(r), m_g(g), m_b(b), m_a(a) {}
    static constexpr Color rgb(double r, double g, double b, double a = 1.0) { return {r, g, b, a}; }
    static Color system(SystemColor which);

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    bool isDynamic() const { return m_system.has_value(); }
    std::optional<SystemColor> systemColor() const { return m_system; }

    // Components; a dynamic colour answers for the current appearance.
    double red() const { return resolved().m_r; }
    double green() const { return resolved().m_g; }
    double blue() const { return resolved().m_b; }
    double alpha() const { return resolved().m_a; }

    // A copy with alpha replaced (a dynamic colour stays dynamic, its alpha scaled to it).
    Color withAlpha(double alpha) const;

    // Fixed components for the current or a given appearance.
    Color resolved() const;
    Color resolved(Appearance appearance) const;
    QColor toQColor() const;
    QColor toQColor(Appearance appearance) const;
    static Color fromQColor(const QColor& c);

    // Exact comparison; dynamic colours compare by identity and alpha.
    bool operator==(const Color& o) const;
    bool operator!=(const Color& o) const { return !(*this == o); }

    // The appearance the program runs in (the toolkit points this at the system's theme).
    using AppearanceProvider = std::function<Appearance()>;
    static void setAppearanceProvider(AppearanceProvider provider);
    // The appearance dynamic colours resolve against now: the innermost
    // ScopedDrawingAppearance, else the provider, else Light.
    static Appearance currentAppearance();

private:
    double m_r = 0, m_g = 0, m_b = 0, m_a = 0;
    std::optional<SystemColor> m_system;
    double m_alphaOverride = -1; // for dynamic colours: < 0 = the system's own alpha
};

// Sets the appearance dynamic colours resolve against while drawing a subtree (main thread).
class ScopedDrawingAppearance {
public:
    explicit ScopedDrawingAppearance(std::optional<Appearance> appearance);
    ~ScopedDrawingAppearance();
    ScopedDrawingAppearance(const ScopedDrawingAppearance&) = delete;
    ScopedDrawingAppearance& operator=(const ScopedDrawingAppearance&) = delete;

private:
    bool m_active;
    std::optional<Appearance> m_previous;
};

} // namespace platform::graphics
