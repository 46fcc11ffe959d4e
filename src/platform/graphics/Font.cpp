/*
 * Wraps QFont so that sizes are counted in logical pixels. The factories and withSize() all pass
 * through applySize(), which chooses between Qt's pixel and point sizes, while the requested size
 * is kept unrounded beside the QFont. Metrics are computed from the QFont on each call. Font
 * lookup needs a running QGuiApplication.
 */
#include "platform/graphics/Font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace platform::graphics {

namespace {

QFont::Weight qtWeight(FontWeight w)
{
    // The two lightest names cross over: Qt's Thin is its lightest weight, while here UltraLight
    // is.
    switch (w) {
    case FontWeight::UltraLight: return QFont::Thin;
    case FontWeight::Thin: return QFont::ExtraLight;
    case FontWeight::Light: return QFont::Light;
    case FontWeight::Regular: return QFont::Normal;
    case FontWeight::Medium: return QFont::Medium;
    case FontWeight::Semibold: return QFont::DemiBold;
    case FontWeight::Bold: return QFont::Bold;
    case FontWeight::Heavy: return QFont::ExtraBold;
    case FontWeight::Black: return QFont::Black;
    }
    return QFont::Normal;
}

// A point is a logical pixel: whole sizes are set in pixels, exact on every device.
// QFont's pixel size is integral, so a fractional size goes through the point size at
// the screen's logical dpi, which Qt turns back into pixels when it draws.
void applySize(QFont& f, double size)
{
    const double rounded = std::round(size);
    // Sizes below 0.5 round to 0, which setPixelSize() doesn't accept, so they take the point-size
    // path.
    if (std::fabs(rounded - size) < 1e-9 && rounded >= 1) {
        f.setPixelSize(int(rounded));
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a usable screen 96 dpi is assumed: 13.5 pixels become 13.5 * 72 / 96 = 10.125
    // points. The lower bound of 0.5 keeps the point size positive, as Qt requires.
    const double dpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
    f.setPointSizeF(std::max(0.5, size * 72.0 / dpi));
}

} // namespace

int numericWeight(FontWeight w)
{
    // Relies on the enumerators' order: Regular is the fourth, with value 3, and gives 400.
    return (int(w) + 1) * 100;
}

Font::Font() : Font(system(13)) {}

Font::Font(QFont font, double size, FontWeight weight) : m_font(std::move(font)), m_size(size), m_weight(weight) {}

Font Font::system(double size, FontWeight weight)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setWeight(qtWeight(weight));
    applySize(f, size);
    return Font(f, size, weight);
}

std::optional<Font> Font::named(const QString& family, double size)
{
    // The check is needed because QFont silently substitutes another face for an unknown family.
    if (family.isEmpty() || !QFontDatabase::hasFamily(family))
        return std::nullopt;
    QFont f(family);
    applySize(f, size);
    return Font(f, size, FontWeight::Regular);
}

QString Font::family() const
{
    return m_font.family();
}

Font Font::withSize(double size) const
{
    QFont f = m_font;
    applySize(f, size);
    return Font(f, size, m_weight);
}

double Font::ascent() const { return QFontMetricsF(m_font).ascent(); }
double Font::descent() const { return QFontMetricsF(m_font).descent(); }
double Font::leading() const { return QFontMetricsF(m_font).leading(); }
double Font::lineHeight() const { return ascent() + descent() + std::max(0.0, leading()); }

} // namespace platform::graphics
