#pragma once

#include <QFont>
#include <QString>

#include <optional>

namespace platform::graphics {

// Nine weights, lightest first. UltraLight is lighter than Thin.
enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

// The CSS-style number of a weight: UltraLight 100 … Black 900.
int numericWeight(FontWeight weight);

// A font of a size in points, where one point is one logical pixel.
class Font {
public:
    Font(); // the system font, 13 points, regular
    // The desktop's UI font at `size` with the nearest available weight.
    static Font system(double size, FontWeight weight = FontWeight::Regular);
    static Font menuBar() { return system(14); }
    // A face by family name; none when the system has no such family.
    static std::optional<Font> named(const QString& family, double size);

    double size() const { return m_size; }
    FontWeight weight() const { return m_weight; }
    QString family() const;
    Font withSize(double size) const;

    // Metrics in logical pixels.
    double ascent() const;
    double descent() const;
    double leading() const;
    double lineHeight() const; // ascent + descent + leading

    // A QFont whose size in pixels is `size()` on any paint device.
    const QFont& toQFont() const { return m_font; }

    bool operator==(const Font& o) const { return m_size == o.m_size && m_weight == o.m_weight && m_font == o.m_font; }

private:
    Font(QFont font, double size, FontWeight weight);
    QFont m_font;
    double m_size = 13;
    FontWeight m_weight = FontWeight::Regular;
};

} // namespace platform::graphics
