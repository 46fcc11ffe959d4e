#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <QString>
#include <QTextLayout>
#include <QUrl>

#include <optional>
#include <vector>

namespace platform::ui {

// What a run of text may carry. Absent values fall back to the control's own.
struct TextAttributes {
    std::optional<graphics::Color> foregroundColor;
    std::optional<graphics::Font> font;
    // The single underline (1) or none (0).
    int underlineStyle = 0;
    std::optional<QUrl> link;
    bool operator==(const TextAttributes& o) const
    {
        return foregroundColor == o.foregroundColor && font == o.font && underlineStyle == o.underlineStyle && link == o.link;
    }
};

// Text with attributes over UTF-16 ranges. Plain value; runs never overlap and cover the
// whole text.
class AttributedString {
public:
    struct Run {
        int start = 0;
        int length = 0;
        TextAttributes attributes;
    };

    AttributedString() = default;
    explicit AttributedString(const QString& text, const TextAttributes& attributes = {});

    const QString& string() const { return m_text; }
    int length() const { return int(m_text.size()); }
    bool isEmpty() const { return m_text.isEmpty(); }
    const std::vector<Run>& runs() const { return m_runs; }
    // The attributes at a position (the last run's at the end).
    TextAttributes attributesAt(int position) const;

    // Changes one attribute over a range (clamped to the text).
    void setForegroundColor(const graphics::Color& color, int start, int length);
    void setFont(const graphics::Font& font, int start, int length);
    void setUnderlineStyle(int style, int start, int length);
    void setLink(const QUrl& link, int start, int length);
    void removeForegroundColor(int start, int length);
    void removeUnderline(int start, int length) { setUnderlineStyle(0, start, length); }
    void removeLink(int start, int length);

    // Character formats for QTextLayout, with `font` and `color` where a run has none.
    QList<QTextLayout::FormatRange> formats(const graphics::Font& font, const graphics::Color& color) const;

    bool operator==(const AttributedString& o) const;

private:
    template <typename Change>
    void modify(int start, int length, Change&& change);
    void merge();

    QString m_text;
    std::vector<Run> m_runs;
};

} // namespace platform::ui
