/*
 * Turns mouse, keyboard and input-method events into calls on a TextEditingModel, and draws the
 * result as one line of text. Changes made by the user pass the model's true or false result to
 * edited, which repaints, tells the input method and posts did-change if the text changed. Layouts
 * are built afresh from the model whenever a position or a drawing is needed, so no cached
 * geometry can go stale. Horizontal scrolling isn't stored either: textOrigin derives it from the
 * caret, the text width and the focus.
 */
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextLayout>

#include <cmath>

namespace platform::ui {

using graphics::Color;
using graphics::Rect;

namespace {

// Taken off both sides in textRect and added back in the size methods, so the two must agree: text
// 40 wide needs a field 44 wide.
constexpr double horizontalPadding = 2;

// Lays the text out as one unwrapped line, and the huge line width leaves room for long text.
// Alignment is left to the callers, which shift the line by an origin. The QTextLine from line()
// refers into the layout, so the LineLayout must outlive it.
struct LineLayout {
    QTextLayout layout;
    LineLayout(const QString& text, const graphics::Font& font)
        : layout(text, font.toQFont())
    {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(1e6);
        layout.endLayout();
    }
    QTextLine line() const { return layout.lineAt(0); }
};

} // namespace

TextField::TextField(const Rect& frame)
    : View(frame)
{
}

// Goes through caretChanged and not edited, so nothing is posted and m_editing stays as it was.
void TextField::setStringValue(const QString& text)
{
    m_model.setText(text);
    invalidateIntrinsicContentSize();
    caretChanged();
}

void TextField::setFont(const graphics::Font& font)
{
    m_font = font;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextField::setAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextField::setPlaceholderString(const QString& placeholder) { setPlaceholderAttributedString(AttributedString(placeholder)); }

void TextField::setPlaceholderAttributedString(const AttributedString& placeholder)
{
    m_placeholder = placeholder;
    setNeedsDisplay();
}

void TextField::setEditable(bool editable)
{
    m_editable = editable;
    setNeedsDisplay();
}

void TextField::setBordered(bool bordered)
{
    m_bordered = bordered;
    setNeedsDisplay();
}

void TextField::setBackgroundColor(std::optional<Color> color)
{
    m_background = color;
    setNeedsDisplay();
}

// Measures the displayed text, so pre-edit text widens the line while it is being composed.
double TextField::textWidth() const { return TextLine::measure(AttributedString(m_model.displayText()), m_font).width; }

graphics::Size TextField::intrinsicContentSize() const
{
    // An editable field takes its width from its constraints; a label from its text.
    const double height = std::ceil(m_font.lineHeight()) + 2;
    if (m_editable)
        return {noIntrinsicMetric, height};
    return {textWidth() + 2 * horizontalPadding, height};
}

// Fits the frame to the text even when the field is editable, unlike intrinsicContentSize. A line
// height of 15.2 gives a height of 18.
void TextField::sizeToFit()
{
    setFrameSize({textWidth() + 2 * horizontalPadding, std::ceil(m_font.lineHeight()) + 2});
}

Rect TextField::textRect() const { return bounds().insetBy(horizontalPadding, 0); }

// Places the line by its alignment first, then shifts it if a focused field is too narrow for its
// text. Without focus, long text stays at its aligned origin and is clipped.
double TextField::textOrigin() const
{
    const Rect r = textRect();
    const double width = textWidth();
    TextAlignment alignment = m_alignment;
    if (alignment == TextAlignment::Natural)
        alignment = userInterfaceLayoutDirection() == LayoutDirection::RightToLeft ? TextAlignment::Right : TextAlignment::Left;
    double origin = r.x();
    if (alignment == TextAlignment::Right)
        origin = r.maxX() - width;
    else if (alignment == TextAlignment::Center)
        origin = r.x() + (r.width() - width) / 2;
    if (width > r.width() && m_focused) {
        // Keep the caret in view when the text is longer than the field.
        const double caret = caretX(m_model.displayCaret()) - origin;
        // With a text rect from 2 to 98 and left-aligned text 150 wide, a caret at the end is 150
        // into the line, so the origin becomes 98 - 150 - 1 = -53 and the caret shows at 97. With
        // the caret at the start, the minimum is 2 and the text isn't shifted.
        origin = std::min(r.x(), r.maxX() - caret - 1);
    }
    return origin;
}

// Gives the x from the aligned origin, before scrolling. textOrigin subtracts that same origin to
// get the caret's offset in the line. Calling textOrigin from here would recurse without end for
// long text in a focused field. The position counts in displayText, pre-edit included.
double TextField::caretX(int displayPosition) const
{
    LineLayout l(m_model.displayText(), m_font);
    TextAlignment alignment = m_alignment;
    (void)alignment;
    const Rect r = textRect();
    const double width = l.line().naturalTextWidth();
    double origin = r.x();
    if (m_alignment == TextAlignment::Right
        || (m_alignment == TextAlignment::Natural && userInterfaceLayoutDirection() == LayoutDirection::RightToLeft))
        origin = r.maxX() - width;
    else if (m_alignment == TextAlignment::Center)
        origin = r.x() + (r.width() - width) / 2;
    return origin + l.line().cursorToX(displayPosition);
}

// Takes the drawn origin off x and picks the gap between characters nearest to it: x 20 with an
// origin of 2 looks 18 into the line. The result may still fall inside a grapheme, which the
// model's snapping corrects.
int TextField::positionAt(double x) const
{
    LineLayout l(m_model.text(), m_font);
    return l.line().xToCursor(x - textOrigin(), QTextLine::CursorBetweenCharacters);
}

void TextField::draw(graphics::DrawingContext& context, const Rect& dirtyRect)
{
    View::draw(context, dirtyRect);
    if (m_background)
        context.fillRect(bounds(), *m_background);
    // A stroke is centred on its path, so the half-unit inset keeps the 1-wide border inside the
    // bounds.
    if (m_bordered)
        context.stroke(graphics::Path::rect(bounds().insetBy(0.5, 0.5)), Color(0, 0, 0, 0.3), 1);

    const QString shown = m_model.displayText();
    // Drawing goes on after the placeholder, so an empty focused field still shows its caret.
    if (shown.isEmpty() && !m_placeholder.isEmpty()) {
        TextLine::draw(context, textRect(), m_placeholder, m_font, Color::system(graphics::SystemColor::PlaceholderText),
                       m_alignment, userInterfaceLayoutDirection() == LayoutDirection::RightToLeft);
    }
    LineLayout l(shown, m_font);
    QList<QTextLayout::FormatRange> formats;
    if (m_model.hasPreedit()) {
        QTextLayout::FormatRange preedit;
        // displayText inserts the pre-edit at the caret, so the underlined range starts there.
        preedit.start = m_model.caret();
        preedit.length = int(m_model.preedit().size());
        preedit.format.setFontUnderline(true);
        formats.push_back(preedit);
    }
    const double origin = textOrigin();
    const Rect clip = textRect();
    const QTextLine line = l.line();
    context.drawYDown(bounds(), [&](QPainter& painter, const QRectF& local) {
        painter.save();
        const double leftInset = clip.x() - bounds().x();
        // A scrolled line can start left of the field, so it is cut to the text rect. Intersecting
        // keeps whatever clip the painter already had.
        painter.setClipRect(QRectF(local.left() + leftInset, local.top(), clip.width(), local.height()), Qt::IntersectClip);
        const double y = local.top() + (local.height() - line.height()) / 2;
        const QPointF at(local.left() + origin - bounds().x(), y);
        if (m_focused && m_model.hasSelection()) {
            const auto range = m_model.selectedRange();
            // In right-to-left text the range's end can lie left of its start, hence the min and
            // abs below.
            const double x1 = line.cursorToX(range.start);
            const double x2 = line.cursorToX(range.end());
            painter.fillRect(QRectF(at.x() + std::min(x1, x2), y, std::abs(x2 - x1), line.height()),
                             Color::system(graphics::SystemColor::SelectedMenuItem).withAlpha(0.35).toQColor());
        }
        painter.setPen(m_textColor.toQColor());
        l.layout.draw(&painter, at, formats);
        // The caret gives way to the selection highlight, and is rounded to a whole coordinate so
        // that the thin bar doesn't straddle two columns.
        if (m_focused && m_editable && !m_model.hasSelection()) {
            const double x = at.x() + line.cursorToX(m_model.displayCaret());
            painter.fillRect(QRectF(std::round(x), y, 1, line.height()), m_textColor.toQColor());
        }
        painter.restore();
    });
}

bool TextField::becomeFirstResponder()
{
    m_focused = true;
    // Editing counts as begun at the first change, not on focus. Clearing the history keeps undo
    // within the current focus session.
    m_editing = false;
    m_model.clearHistory();
    setNeedsDisplay();
    return true;
}

bool TextField::resignFirstResponder()
{
    m_focused = false;
    // Composed text is committed before the end of editing is posted, so observers of that read it
    // as part of stringValue().
    if (m_model.hasPreedit())
        m_model.commit(m_model.preedit());
    setNeedsDisplay();
    // Return and Tab have already cleared the flag, so losing focus afterwards doesn't post a
    // second end unless there were more edits.
    if (m_editing)
        endEditing(Other);
    m_model.clearHistory();
    return true;
}

void TextField::caretChanged()
{
    setNeedsDisplay();
    // The field may be in no window, and another view's input method must not be told about this
    // caret.
    if (Window* w = window(); w && w->firstResponder() == this)
        w->inputMethodCursorChanged();
}

// Repaints even when the text is unchanged, since the pre-edit or the selection may differ. The
// flag is set before the post, so observers see isEditing() as true.
void TextField::edited(bool changed)
{
    caretChanged();
    if (!changed)
        return;
    m_editing = true;
    invalidateIntrinsicContentSize();
    foundation::NotificationCenter::defaultCenter().post(didChangeNotification, this);
}

void TextField::endEditing(TextMovement movement)
{
    // Cleared before posting, so an observer that takes the focus away doesn't cause a second post
    // from resignFirstResponder.
    m_editing = false;
    foundation::NotificationCenter::defaultCenter().post(didEndEditingNotification, this, {{textMovementKey, int(movement)}});
}

void TextField::mouseDown(const MouseEvent& event)
{
    if (!m_editable && !m_selectable)
        return View::mouseDown(event);
    if (Window* w = window(); w && w->firstResponder() != this)
        w->makeFirstResponder(this);
    const graphics::Point p = convertPointFromView(event.locationInWindow, nullptr);
    const int position = positionAt(p.x);
    // A double click has already placed the caret with its first click, and a fourth click still
    // selects the whole text. Shift with a single click extends from the existing anchor.
    if (event.clickCount >= 3)
        m_model.selectAll();
    else if (event.clickCount == 2)
        m_model.selectWord(position);
    else
        m_model.setCaret(position, event.modifiers.has(Modifier::Shift));
    caretChanged();
}

void TextField::mouseDragged(const MouseEvent& event)
{
    const graphics::Point p = convertPointFromView(event.locationInWindow, nullptr);
    // The anchor stays where mouseDown left it; after a double click that is the start of the
    // word.
    m_model.setCaret(positionAt(p.x), true);
    caretChanged();
}

// Handles editing and movement keys first, then Command shortcuts, then plain characters. What is
// left over goes to View.
void TextField::keyDown(const KeyEvent& event)
{
    const bool shift = event.modifiers.has(Modifier::Shift);
    const bool command = event.modifiers.has(Modifier::Command);
    const bool rtl = userInterfaceLayoutDirection() == LayoutDirection::RightToLeft;
    switch (event.key) {
    case Key::Return:
    case Key::Enter:
        // Commits composed text first, so that the action and the observers get the finished
        // string.
        if (m_model.hasPreedit())
            edited(m_model.commit(m_model.preedit()));
        endEditing(Return);
        // Calling an empty std::function would throw.
        if (m_action)
            m_action(*this);
        return;
    case Key::Tab:
        endEditing(Tab);
        return;
    case Key::Backtab:
        endEditing(Backtab);
        return;
    case Key::Left:
        // Arrows follow the screen while the model moves in text order, so the two are swapped in
        // a right-to-left layout: Left then moves forward. The choice rests on the layout
        // direction, not on the characters.
        command ? (rtl ? m_model.moveWordForward(shift) : m_model.moveWordBackward(shift))
                : (rtl ? m_model.moveForward(shift) : m_model.moveBackward(shift));
        return caretChanged();
    case Key::Right:
        command ? (rtl ? m_model.moveWordBackward(shift) : m_model.moveWordForward(shift))
                : (rtl ? m_model.moveBackward(shift) : m_model.moveForward(shift));
        return caretChanged();
    case Key::Home:
    case Key::Up:
        m_model.moveToStart(shift);
        return caretChanged();
    case Key::End:
    case Key::Down:
        m_model.moveToEnd(shift);
        return caretChanged();
    case Key::Backspace:
        // A field that isn't editable consumes the key without changing anything.
        if (m_editable)
            edited(command ? m_model.deleteWordBackward() : m_model.deleteBackward());
        return;
    case Key::Delete:
        if (m_editable)
            edited(m_model.deleteForward());
        return;
    case Key::Escape:
        return View::keyDown(event);
    default:
        break;
    }
    // Comes before text insertion, so Command with a letter doesn't type it. Combinations not
    // listed here go to View, such as Command+Shift+C.
    if (command) {
        if (event.key == Key::A && !shift)
            return selectAll();
        if (event.key == Key::C && !shift)
            return copy();
        if (event.key == Key::X && !shift)
            return cut();
        if (event.key == Key::V && !shift)
            return paste();
        if (event.key == Key::Z)
            return shift ? redo() : undo();
        return View::keyDown(event);
    }
    // The empty check must come first, because at(0) needs a character to read.
    if (m_editable && !event.characters.isEmpty() && !event.characters.at(0).isNonCharacter()
        && event.characters.at(0).category() != QChar::Other_Control) {
        edited(m_model.insertText(event.characters));
        return;
    }
    View::keyDown(event);
}

void TextField::inputMethodEvent(const InputMethodEvent& event)
{
    if (!m_editable)
        return;
    bool changed = false;
    // A replacement length with no commit string is a plain deletion, so it must reach commit too.
    if (!event.commitString.isEmpty() || event.replacementLength > 0)
        changed = m_model.commit(event.commitString, event.replacementStart, event.replacementLength);
    // Set after the commit, which clears the pre-edit. An event with an empty pre-edit string ends
    // the composition.
    m_model.setPreedit(event.preeditString, event.preeditCursor);
    // When just the pre-edit changed, this repaints and moves the input method's cursor without
    // posting did-change.
    edited(changed);
}

Rect TextField::inputMethodCursorRect() const
{
    const double x = caretX(m_model.displayCaret());
    return convertRectToView(Rect(x, 0, 1, bounds().height()), nullptr);
}

void TextField::copy()
{
    if (m_model.hasSelection())
        QGuiApplication::clipboard()->setText(m_model.selectedText());
}

void TextField::cut()
{
    if (!m_model.hasSelection() || !m_editable)
        return;
    // Copied first, because deleting collapses the selection that copy reads.
    copy();
    edited(m_model.deleteSelection());
}

void TextField::paste()
{
    if (m_editable)
        edited(m_model.insertText(QGuiApplication::clipboard()->text()));
}

void TextField::selectAll()
{
    m_model.selectAll();
    caretChanged();
}

// With an empty history the model returns false, so nothing is posted; a real undo or redo
// notifies observers just as typing does.
void TextField::undo() { edited(m_model.undo()); }
void TextField::redo() { edited(m_model.redo()); }

} // namespace platform::ui
