#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <QString>
#include <QTextLayout>
#include <QUrl>

#include <optional>
#include <vector>

namespace platform::graphics {

enum class TextAlignment { Natural, Left, Right, Center };

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    double minimumLineHeight = 0; // 0 = the font's own
    bool operator==(const ParagraphStyle&) const = default;
};

// Attributes of a run of text; an unset one takes the drawing default.
struct TextAttributes {
    std::optional<Color> foregroundColor = std::nullopt;
    std::optional<Font> font = std::nullopt;
    int underlineStyle = 0; // 0 none, 1 single
    std::optional<QUrl> link = std::nullopt;
    std::optional<ParagraphStyle> paragraph = std::nullopt;
    bool operator==(const TextAttributes& o) const;
};

// A UTF-16 range, like QString's indices.
struct TextRange {
    int location = 0;
    int length = 0;
    int end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// Plain text with attributes over UTF-16 ranges, for views and layers alike. A value;
// runs never overlap and cover the whole text.
class AttributedString {
public:
    struct Run {
        int start = 0;
        int length = 0;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(const QString& text, const TextAttributes& attributes = {});

    const QString& string() const { return m_text; }
    int length() const { return int(m_text.size()); }
    bool isEmpty() const { return m_text.isEmpty(); }
    const std::vector<Run>& runs() const { return m_runs; }

    // The attributes at `index`, and the run they hold over; none outside the text.
    TextAttributes attributesAt(int index, TextRange* effectiveRange = nullptr) const;
    // Each changes one attribute over `length` characters from `start`; ranges outside
    // the text are cut to it.
    void setAttributes(const TextAttributes& attributes, int start, int length);
    void setForegroundColor(const Color& color, int start, int length);
    void setFont(const Font& font, int start, int length);
    void setUnderlineStyle(int style, int start, int length);
    void setLink(const QUrl& link, int start, int length);
    void setParagraphStyle(const ParagraphStyle& style, int start, int length);
    void removeForegroundColor(int start, int length);
    void removeUnderline(int start, int length) { setUnderlineStyle(0, start, length); }
    void removeLink(int start, int length);
    // Replaces characters; the new text takes the attributes of the first replaced
    // character (or of the one before it when inserting).
    void replaceCharacters(TextRange range, const QString& text);
    void append(const AttributedString& other);

    // Character formats for QTextLayout, with `font` and `color` where a run has none.
    QList<QTextLayout::FormatRange> formats(const Font& font, const Color& color) const;

    bool operator==(const AttributedString& o) const { return m_text == o.m_text && m_runs == o.m_runs; }

private:
    template <class F> void modify(int start, int length, F&& f);
    void split(int at);
    void merge();
    QString m_text;
    std::vector<Run> m_runs;
};

// One laid-out paragraph of attributed text (QTextLayout underneath).
class TextLayout {
public:
    // `defaults` fill unset attributes (font, colour).
    explicit TextLayout(const AttributedString& text, const Font& defaultFont = Font(),
                        const Color& defaultColor = Color::system(SystemColor::Label));

    // Width of the text on one uncut line, and its height.
    Size naturalSize() const;
    // Whether one line of the text does not fit into `frame`.
    bool isClipped(const Rect& frame) const;
    // Draws into `frame` (y-up): one line, clipped, vertically from the top; or wrapped
    // lines when `wrap`. Alignment follows the paragraph style.
    void draw(DrawingContext& context, const Rect& frame, bool wrap = false,
              Qt::LayoutDirection direction = Qt::LeftToRight) const;

private:
    AttributedString m_text;
    Font m_font;
    Color m_color;
};

} // namespace platform::graphics
