/*
 * Keeps a one-line field's text, caret, anchor, pre-edit and undo stacks consistent while it is
 * edited. Insertions, deletions and commits work out a range and hand it to replaceRange, which
 * clamps it, has recordEdit save the old state and then changes the text. The movement methods go
 * through moveTo, which snaps to a grapheme boundary and ends the running undo step. Pre-edit text
 * stays outside m_text and is merged in for display, so it adds nothing to the history until it is
 * committed.
 */
#include "platform/ui/TextEditingModel.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace platform::ui {

namespace {
constexpr std::size_t maxUndoSteps = 200;
} // namespace

// Works one UTF-16 unit at a time: "a\r\nb\tc" becomes "a b c", and a lone \r also gives a space.
// Surrogate halves have a category of their own, not Other_Control, so characters stored as pairs
// pass through whole.
QString TextEditingModel::sanitized(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the \n that follows becomes the one space
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\t')
            out.append(u' ');
        else if (c.category() == QChar::Other_Control)
            continue;
        else
            out.append(c);
    }
    return out;
}

void TextEditingModel::setText(const QString& text)
{
    m_text = sanitized(text);
    m_caret = m_anchor = int(m_text.size());
    m_preedit.clear();
    m_preeditCursor = 0;
    // The old snapshots describe text that has just been replaced, so undo must not reach them.
    clearHistory();
}

TextEditingModel::Range TextEditingModel::selectedRange() const
{
    const int start = std::min(m_caret, m_anchor);
    return {start, std::abs(m_caret - m_anchor)};
}

QString TextEditingModel::selectedText() const
{
    const Range r = selectedRange();
    return m_text.mid(r.start, r.length);
}

// Clamps first, then steps back if the position falls inside a grapheme. With "e" followed by a
// combining accent, position 1 becomes 0, so the caret can't split the two.
int TextEditingModel::snapped(int position) const
{
    position = std::clamp(position, 0, int(m_text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    finder.setPosition(position);
    if (finder.isAtBoundary())
        return position;
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? 0 : int(previous);
}

int TextEditingModel::previousGrapheme(int position) const
{
    if (position <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    finder.setPosition(position);
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? 0 : int(previous);
}

int TextEditingModel::nextGrapheme(int position) const
{
    if (position >= m_text.size())
        return int(m_text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    finder.setPosition(position);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? int(m_text.size()) : int(next);
}

// Skips boundaries that merely end a word, so spaces are crossed together with the word before
// them: in "foo bar", 7 goes to 4 and 4 goes to 0.
int TextEditingModel::previousWord(int position) const
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, m_text);
    finder.setPosition(position);
    while (true) {
        const qsizetype previous = finder.toPreviousBoundary();
        if (previous <= 0)
            return 0;
        if (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
            return int(previous);
    }
}

// Stops at word ends, the mirror of previousWord: in "foo bar", 0 goes to 3, and 3 passes the
// start of "bar" at 4 and goes to 7.
int TextEditingModel::nextWord(int position) const
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, m_text);
    finder.setPosition(position);
    while (true) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0 || next >= m_text.size())
            return int(m_text.size());
        if (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem)
            return int(next);
    }
}

void TextEditingModel::moveTo(int position, bool extend)
{
    m_caret = snapped(position);
    if (!extend)
        m_anchor = m_caret;
    // Typing after a caret move must open a new undo step, even if the move left the caret where
    // it was.
    m_lastEdit = EditKind::None;
}

void TextEditingModel::setCaret(int position, bool extend) { moveTo(position, extend); }

void TextEditingModel::selectAll()
{
    m_anchor = 0;
    m_caret = int(m_text.size());
    m_lastEdit = EditKind::None;
}

void TextEditingModel::selectWord(int position)
{
    position = snapped(position);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, m_text);
    finder.setPosition(position);
    int start = position;
    if (!(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)) {
        const qsizetype previous = finder.toPreviousBoundary();
        start = previous < 0 ? 0 : int(previous);
    }
    // The search for the start may have moved the finder, so it is put back before looking for the
    // end.
    finder.setPosition(position);
    const qsizetype next = finder.toNextBoundary();
    const int end = next < 0 ? int(m_text.size()) : int(next);
    // The anchor goes to the word's start and the caret to its end, so a later extending move
    // keeps the start fixed.
    m_anchor = start;
    m_caret = std::max(start, end);
    m_lastEdit = EditKind::None;
}

void TextEditingModel::moveBackward(bool extend)
{
    // With 2 to 5 selected, this puts the caret at 2 and doesn't step on to the grapheme before
    // it.
    if (hasSelection() && !extend)
        return moveTo(selectedRange().start, false);
    moveTo(previousGrapheme(m_caret), extend);
}

void TextEditingModel::moveForward(bool extend)
{
    if (hasSelection() && !extend)
        return moveTo(selectedRange().end(), false);
    moveTo(nextGrapheme(m_caret), extend);
}

void TextEditingModel::moveWordBackward(bool extend) { moveTo(previousWord(m_caret), extend); }
void TextEditingModel::moveWordForward(bool extend) { moveTo(nextWord(m_caret), extend); }
void TextEditingModel::moveToStart(bool extend) { moveTo(0, extend); }
void TextEditingModel::moveToEnd(bool extend) { moveTo(int(m_text.size()), extend); }

// Must run before the text changes, because it snapshots the current state. A run of typing, or of
// deleting, keeps just the snapshot from its start: typing "a", "b", "c" pushes one, and a single
// undo removes the three. EditKind::Other opens a new step even after another Other.
void TextEditingModel::recordEdit(EditKind kind)
{
    const bool continues = kind != EditKind::Other && kind == m_lastEdit && !m_undo.empty();
    if (!continues) {
        m_undo.push_back(snapshot());
        // Past the limit the oldest step is dropped, so the 201st push leaves 200.
        if (m_undo.size() > maxUndoSteps)
            m_undo.erase(m_undo.begin());
    }
    // A new edit leaves the undone states behind, so they can no longer be redone.
    m_redo.clear();
    m_lastEdit = kind;
}

// Expects a replacement that is already sanitized. Replacing {1, 3} in "hello" with "a" gives
// "hao" with the caret at 2.
bool TextEditingModel::replaceRange(Range range, const QString& replacement, EditKind kind)
{
    range.start = std::clamp(range.start, 0, int(m_text.size()));
    // Depends on the start clamped above, so the range can't run past the end of the text.
    range.length = std::clamp(range.length, 0, int(m_text.size()) - range.start);
    // Backspace at the start or Delete at the end arrives here with an empty range, and must not
    // leave an undo step that does nothing.
    if (range.length == 0 && replacement.isEmpty())
        return false;
    recordEdit(kind);
    m_text.replace(range.start, range.length, replacement);
    m_caret = m_anchor = range.start + int(replacement.size());
    return true;
}

bool TextEditingModel::insertText(const QString& text)
{
    const QString clean = sanitized(text);
    // An empty string with a selection carries on and deletes the selection.
    if (clean.isEmpty() && !hasSelection())
        return false;
    // Replacing a selection starts a step of its own.
    const EditKind kind = hasSelection() || clean.size() > 1 ? EditKind::Other : EditKind::Typing;
    return replaceRange(selectedRange(), clean, kind);
}

bool TextEditingModel::deleteSelection()
{
    if (!hasSelection())
        return false;
    return replaceRange(selectedRange(), {}, EditKind::Other);
}

bool TextEditingModel::deleteBackward()
{
    if (hasSelection())
        return deleteSelection();
    // Removes a whole grapheme, so a letter goes together with its combining accents.
    const int start = previousGrapheme(m_caret);
    return replaceRange({start, m_caret - start}, {}, EditKind::Deleting);
}

bool TextEditingModel::deleteForward()
{
    if (hasSelection())
        return deleteSelection();
    const int end = nextGrapheme(m_caret);
    return replaceRange({m_caret, end - m_caret}, {}, EditKind::Deleting);
}

bool TextEditingModel::deleteWordBackward()
{
    if (hasSelection())
        return deleteSelection();
    const int start = previousWord(m_caret);
    return replaceRange({start, m_caret - start}, {}, EditKind::Other);
}

void TextEditingModel::setPreedit(const QString& preedit, int cursor)
{
    m_preedit = sanitized(preedit);
    m_preeditCursor = std::clamp(cursor, 0, int(m_preedit.size()));
}

bool TextEditingModel::commit(const QString& text, int replacementStart, int replacementLength)
{
    m_preedit.clear();
    m_preeditCursor = 0;
    Range range = selectedRange();
    // The span counts from the caret: with the caret at 5, a start of -2 and a length of 2 replace
    // units 3 to 5. A given span takes the place of the selection, even when its length is 0.
    if (replacementLength > 0 || replacementStart != 0) {
        const int start = std::clamp(m_caret + replacementStart, 0, int(m_text.size()));
        range = {start, std::clamp(replacementLength, 0, int(m_text.size()) - start)};
    }
    const QString clean = sanitized(text);
    if (clean.isEmpty() && range.length == 0)
        return false;
    return replaceRange(range, clean, clean.size() == 1 && range.length == 0 ? EditKind::Typing : EditKind::Other);
}

QString TextEditingModel::displayText() const
{
    if (m_preedit.isEmpty())
        return m_text;
    QString shown = m_text;
    shown.insert(m_caret, m_preedit);
    return shown;
}

// The pre-edit is inserted at m_caret, so its own cursor simply adds on: caret 5 and pre-edit
// cursor 2 give 7.
int TextEditingModel::displayCaret() const { return m_caret + m_preeditCursor; }

void TextEditingModel::restore(const Snapshot& s)
{
    m_text = s.text;
    m_caret = s.caret;
    m_anchor = s.anchor;
    m_preedit.clear();
    m_preeditCursor = 0;
    // Typing after an undo or redo must not join the step that was running before it.
    m_lastEdit = EditKind::None;
}

bool TextEditingModel::undo()
{
    if (m_undo.empty())
        return false;
    // Saved before restore overwrites the current state, so redo can return to it. The entry is
    // popped after restore, which reads it by reference.
    m_redo.push_back(snapshot());
    restore(m_undo.back());
    m_undo.pop_back();
    return true;
}

bool TextEditingModel::redo()
{
    if (m_redo.empty())
        return false;
    m_undo.push_back(snapshot());
    restore(m_redo.back());
    m_redo.pop_back();
    return true;
}

void TextEditingModel::clearHistory()
{
    m_undo.clear();
    m_redo.clear();
    m_lastEdit = EditKind::None;
}

} // namespace platform::ui
