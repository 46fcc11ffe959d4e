/*
 * Lays out the countdown text beside the icon and keeps the item's width steady from tick to tick.
 * A new title is stored, turned into an attributed string, handed to the text field and only then
 * measured; the result becomes the constant of one width constraint, from which the fitting width
 * of the whole view follows. The stored title is also what the text is rebuilt from when its
 * colour changes through the highlight or the tint. Both child views are created on first use,
 * which the layout pass in the constructor already triggers.
 */
#include "statusitem/StatusItemViewManager.h"

#include "platform/graphics/Font.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TextDrawing.h"
#include "statusitem/QuilloryStatusItemView.h"
#include "statusitem/StatusItemLog.h"
#include "statusitem/TextLabelView.h"

#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

namespace quillory {

using namespace platform::graphics;
using platform::ui::AttributedString;
using platform::ui::MouseEvent;

namespace {
constexpr const char* kType = "StatusItemViewManager";
QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

double statusBarThickness() { return platform::ui::StatusBar::system().thickness(); }
} // namespace

StatusItemViewManager::StatusItemViewManager() : StatusItemViewManager(Rect(0, 0, 21, 22)) {}

StatusItemViewManager::StatusItemViewManager(const Rect& frame) : View(frame) { layoutContent(); }

StatusItemViewManager::~StatusItemViewManager() = default;

// The view tree takes ownership in addSubview(), and only a raw pointer stays here. The starting
// width of 21 counts: layoutContent() reads it as the width the icon asks for.
QuilloryStatusItemView& StatusItemViewManager::statusItemView()
{
    if (!m_statusItemView) {
        auto view = std::make_unique<QuilloryStatusItemView>(Rect(0, 0, 21, 21));
        view->setIdentifier(QStringLiteral("StatusItemView"));
        m_statusItemView = &addSubview(std::move(view));
        // The colour is part of the attributed string, so a new tint means building the text
        // again. The field is tested rather than fetched through textField(), because the icon is
        // created before it and this callback should not be what creates it.
        m_statusItemView->onTintChanged = [this] {
            if (m_textField)
                m_textField->setAttributedStringValue(attributedCountdownText(m_title));
        };
    }
    return *m_statusItemView;
}

TextLabelView& StatusItemViewManager::textField()
{
    if (!m_textField) {
        auto field = std::make_unique<TextLabelView>();
        field->setIdentifier(QStringLiteral("CountdownTextField"));
        field->setFont(Font::menuBar());
        m_textField = &addSubview(std::move(field));
    }
    return *m_textField;
}

void StatusItemViewManager::layoutContent()
{
    auto& icon = statusItemView();
    auto& field = textField();
    icon.setTranslatesAutoresizingMaskIntoConstraints(false);
    field.setTranslatesAutoresizingMaskIntoConstraints(false);

    const double iconWidth = icon.frame().width();
    const double barHeight = statusBarThickness();
    // The title is still empty during construction, so the text width starts at 0.
    const double textWidth = measuredWidth(attributedCountdownText(m_title));

    m_textFieldWidthConstraint = field.widthAnchor().constraintEqualToConstant(textWidth);
    // The slot the tray gives decides the final size: the icon takes all of it beside the
    // text, so a press anywhere there reaches it. Its own width and height only say what
    // the item asks for.
    m_iconWidthConstraint = icon.widthAnchor().constraintEqualToConstant(iconWidth);
    m_iconWidthConstraint->setPriority(platform::ui::LayoutPriority::defaultLow);
    m_iconHeightConstraint = icon.heightAnchor().constraintEqualToConstant(barHeight);
    m_iconHeightConstraint->setPriority(platform::ui::LayoutPriority::defaultLow);
    m_fieldHeightConstraint = field.heightAnchor().constraintEqualToConstant(barHeight);
    m_fieldHeightConstraint->setPriority(platform::ui::LayoutPriority::defaultLow);
    // Horizontally the edges form a chain of view, field, icon and view. The text width keeps its
    // default priority while the icon's is low, so in a slot 80 points wide with 50 points of text
    // the icon gets 30, whatever it asked for.
    platform::ui::Constraint::activate({
        m_textFieldWidthConstraint,
        field.leadingAnchor().constraintEqualTo(leadingAnchor()),
        icon.leadingAnchor().constraintEqualTo(field.trailingAnchor()),
        m_iconWidthConstraint,
        icon.trailingAnchor().constraintEqualTo(trailingAnchor()),
        icon.topAnchor().constraintEqualTo(topAnchor()),
        m_iconHeightConstraint,
        icon.bottomAnchor().constraintEqualTo(bottomAnchor()),
        field.topAnchor().constraintEqualTo(topAnchor()),
        m_fieldHeightConstraint,
        field.bottomAnchor().constraintEqualTo(bottomAnchor()),
    });

    setAccessibilityIdentifier(QStringLiteral("StatusItemViewManager"));
    icon.setAccessibilityIdentifier(QStringLiteral("MenubarQuillory"));
    field.setAccessibilityIdentifier(QStringLiteral("MenubarCountdown"));
}

double StatusItemViewManager::fittingWidth()
{
    if (!m_textFieldWidthConstraint)
        return fittingSize().width;
    // What the fitting width follows from: the constants of the constraints that size the
    // text and the icon, and the text's own size.
    const FittingKey key{m_textFieldWidthConstraint->constant(), m_iconWidthConstraint->constant(),
                         m_iconHeightConstraint->constant(), m_fieldHeightConstraint->constant(),
                         textField().intrinsicContentSize()};
    // Exact comparison of the sizes is enough, since the same title pattern and slot height
    // produce the same constants again. A hidden title has a text width of 0 and so finds its own
    // entry.
    for (const auto& [known, width] : m_fittingWidths)
        if (known == key)
            return width;
    // Keeps the list short enough to scan; dropping it costs no more than solving the layouts
    // again.
    if (m_fittingWidths.size() >= 16)
        m_fittingWidths.clear();
    const double width = fittingSize().width;
    m_fittingWidths.emplace_back(key, width);
    return width;
}

double StatusItemViewManager::iconWidthForHeight(double height)
{
    // 21 points beside a 22-point bar; as much of a slot of any other height.
    if (height <= 0)
        return 21;
    // A height of 22 gives 21, 24 gives 22.9 and so 23, and 44 gives 42.
    return std::round(21.0 * height / 22.0);
}

void StatusItemViewManager::setFrame(const Rect& frame)
{
    // Read before the base class stores the new frame, or the comparison below would never see a
    // change.
    const double oldHeight = this->frame().height();
    View::setFrame(frame);
    // A change of position or width alone leaves the constants as they are, and so does a height
    // of zero or less, which would collapse the icon and the text. New constants also change the
    // key in fittingWidth(), so the width is solved for the new height.
    if (frame.height() == oldHeight || frame.height() <= 0 || !m_iconWidthConstraint)
        return;
    m_iconWidthConstraint->setConstant(iconWidthForHeight(frame.height()));
    m_iconHeightConstraint->setConstant(frame.height());
    m_fieldHeightConstraint->setConstant(frame.height());
}

AttributedString StatusItemViewManager::attributedCountdownText(const QString& title) const
{
    platform::ui::TextAttributes attributes;
    attributes.font = Font::menuBar();
    attributes.paragraph = platform::graphics::ParagraphStyle{platform::graphics::TextAlignment::Right, 19.0};
    AttributedString text(title, attributes);
    // The highlight wins over the tray's tint. With neither, no colour is set on the text here.
    if (m_highlighted)
        text.setForegroundColor(Color::white(), 0, text.length());
    else if (const auto tint = trayTextColor())
        text.setForegroundColor(*tint, 0, text.length());
    return text;
}

std::optional<Color> StatusItemViewManager::trayTextColor() const
{
    // Reads the pointer directly instead of calling statusItemView(), which would create the view
    // and is not const. Without a view or a status item there is no tint.
    const auto* item = m_statusItemView ? m_statusItemView->statusItem() : nullptr;
    return item ? item->foregroundColor() : std::nullopt;
}

double StatusItemViewManager::measuredWidth(const AttributedString& text)
{
    // Nothing to measure: the font stays unloaded while the item shows only its icon.
    if (text.isEmpty())
        return 0;
    const double uncut = platform::ui::TextLine::measure(text, Font::menuBar()).width;
    // Grow while the line would be cut horizontally; the height never counts, so a
    // thin tray cannot keep this going.
    double width = std::floor(uncut);
    // An uncut width of 30.4 starts at 30 and grows once to 31; an exact 30 stays 30.
    while (width < uncut)
        width += 1.0;
    return std::ceil(width);
}

double StatusItemViewManager::stableWidth(const AttributedString& text)
{
    // The width depends on where the digits stand, not on their values: one answer per
    // digit pattern and fonts, so a tick measures nothing.
    struct Key {
        QString pattern;
        std::vector<std::tuple<int, int, std::optional<Font>>> fonts;
        bool operator==(const Key&) const = default;
    };
    // "12:34" and "07:58" both become "00:00" and share one entry, while "1:02:03" gets its own.
    // Colour is left out of the key because it does not affect the width, so highlighting reuses
    // the entry too.
    Key key{text.string(), {}};
    for (auto& c : key.pattern)
        if (c.isDigit())
            c = QLatin1Char('0');
    key.fonts.reserve(text.runs().size());
    for (const auto& run : text.runs())
        key.fonts.emplace_back(run.start, run.length, run.attributes.font);
    // A handful of patterns in use at a time: a short list beats hashing fonts.
    static std::vector<std::pair<Key, double>> cache;
    // The list is static, so its entries are shared by all callers and outlive a single view.
    for (const auto& [known, width] : cache)
        if (known == key)
            return width;
    if (cache.size() >= 64)
        cache.clear();
    const double width = measureStableWidth(text);
    cache.emplace_back(std::move(key), width);
    return width;
}

// Tries each of the ten digits in every digit position and keeps the largest result. If "11:11"
// needs 27 points and "44:44" needs 31, the most of all, then every text of that pattern gets 31
// and the icon beside it stays put.
double StatusItemViewManager::measureStableWidth(const AttributedString& text)
{
    auto withDigit = [&](QChar digit) {
        QString s = text.string();
        for (auto& c : s)
            if (c.isDigit())
                c = digit;
        // Same length, so every run keeps its range.
        AttributedString replaced(s);
        // Copies the attributes over, because the fonts in the runs affect the measurement.
        for (const auto& run : text.runs())
            replaced.setAttributes(run.attributes, run.start, run.length);
        return replaced;
    };
    QChar widest = QLatin1Char('1');
    // Below any real width, so the first digit is always accepted, even for an empty text that
    // measures 0.
    double widestWidth = -1;
    for (QChar digit : QStringLiteral("1234567890")) {
        const double w = measuredWidth(withDigit(digit));
        if (w > widestWidth) {
            widestWidth = w;
            widest = digit;
        }
    }
    return measuredWidth(withDigit(widest));
}

void StatusItemViewManager::setTitle(const QString& title)
{
    m_title = title;
    logCall(kType, QStringLiteral("title"));
    // The field must hold the new text before setShowTitle() runs, which measures what the field
    // contains and not the stored title.
    textField().setAttributedStringValue(attributedCountdownText(title));
    // Showing sizes the field for the new title too.
    setShowTitle(true);
}

void StatusItemViewManager::setShowTitle(bool show)
{
    m_showTitle = show;
    logCall(kType, QStringLiteral("showTitle"), boolText(show));
    // Hiding only squeezes the field to a width of 0. Its text stays, so showing it again can
    // measure it without a new title.
    if (m_textFieldWidthConstraint)
        m_textFieldWidthConstraint->setConstant(show ? stableWidth(textField().attributedStringValue()) : 0);
}

void StatusItemViewManager::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    logCall(kType, QStringLiteral("highlighted"), boolText(highlighted));
    // The text is rebuilt for its colour alone; the width constraint needs no update.
    textField().setAttributedStringValue(attributedCountdownText(m_title));
    statusItemView().setHighlighted(highlighted);
    setNeedsDisplay();
}

void StatusItemViewManager::forceDisableHighlight()
{
    logCall(kType, QStringLiteral("forceDisableHighlight()"));
    // Does nothing further when the highlight is already off, which spares rebuilding the text and
    // a repaint.
    if (m_highlighted)
        setHighlighted(false);
}

void StatusItemViewManager::draw(DrawingContext& context, const Rect& dirtyRect)
{
    View::draw(context, dirtyRect);
    context.fillRect(bounds(), m_highlighted ? backgroundHighlightColor : backgroundDefaultColor);
}

void StatusItemViewManager::mouseDown(const MouseEvent& event)
{
    logCall(kType, QStringLiteral("mouseDown(with:)"));
    // Toggled before anything else, so the action already finds the new highlight state.
    setHighlighted(!m_highlighted);
    const double x = convertPointFromView(event.locationInWindow, nullptr).x;
    const Rect iconFrame = statusItemView().frame();
    const bool rightToLeft = userInterfaceLayoutDirection() == platform::ui::LayoutDirection::RightToLeft;
    // The icon sits at the trailing end, which is the left side in a right-to-left layout, so the
    // test is mirrored. With 50 points of text read left to right, a press at x = 50 counts as the
    // icon and one at 49 as the text.
    const bool onIcon = rightToLeft ? x <= iconFrame.maxX() : x >= iconFrame.minX();
    // A press on the icon goes to the base class and does not run the action here.
    if (onIcon) {
        View::mouseDown(event);
        return;
    }
    if (actionClosure)
        actionClosure();
}

void StatusItemViewManager::rightMouseDown(const MouseEvent& event)
{
    logCall(kType, QStringLiteral("rightMouseDown(with:)"));
    View::rightMouseDown(event);
    // Unlike a left press, the event goes to the base class first, and the action then runs
    // wherever the press landed.
    setHighlighted(!m_highlighted);
    if (actionClosure)
        actionClosure();
}

} // namespace quillory
