#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <QString>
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
    std::optional<Font> font;
    std::optional<Color> color;
    int underline = 0; // 0 none, 1 single
    std::optional<QUrl> link;
    std::optional<ParagraphStyle> paragraph;
    bool operator==(const TextAttributes& o) const;
};

// A UTF-16 range, like QString's indices.
struct TextRange {
    int location = 0;
    int length = 0;
    int end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// Plain text with attributes over UTF-16 ranges. A value; runs never overlap and cover
// the whole text.
class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(const QString& text, const TextAttributes& attributes = {});

    const QString& string() const { return m_text; }
    int length() const { return int(m_text.size()); }

    // The attributes at `index`, and the run they hold over.
    TextAttributes attributesAt(int index, TextRange* effectiveRange = nullptr) const;
    // Ranges outside the text are cut to it.
    void setAttributes(const TextAttributes& attributes, TextRange range);
    void setColor(const Color& color, TextRange range);
    void setFont(const Font& font, TextRange range);
    void setUnderline(int style, TextRange range);
    void setLink(const QUrl& link, TextRange range);
    void setParagraphStyle(const ParagraphStyle& style, TextRange range);
    // Replaces characters; the new text takes the attributes of the first replaced
    // character (or of the one before it when inserting).
    void replaceCharacters(TextRange range, const QString& text);
    void append(const AttributedString& other);

    bool operator==(const AttributedString& o) const { return m_text == o.m_text && m_runs == o.m_runs; }

private:
    struct Run {
        int length;
        TextAttributes attributes;
        bool operator==(const Run& o) const { return length == o.length && attributes == o.attributes; }
    };
    template <class F> void modify(TextRange range, F&& f);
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
