#pragma once

#include <QString>

#include <vector>

namespace platform::ui {

// The editing state of a single-line text field, apart from any drawing: the text, the
// caret and selection (UTF-16 positions on grapheme boundaries), the input method's
// pre-edit text and an undo history of its own. Every edit that changes the text returns
// true, so the field knows when to tell its observers.
class TextEditingModel {
public:
    struct Range {
        int start = 0;
        int length = 0;
        int end() const { return start + length; }
        bool operator==(const Range&) const = default;
    };

    TextEditingModel() = default;

    QString text() const { return m_text; }
    // Replaces the text from outside (not undoable): caret at the end, history cleared.
    void setText(const QString& text);

    int caret() const { return m_caret; }
    int anchor() const { return m_anchor; }
    Range selectedRange() const;
    bool hasSelection() const { return m_caret != m_anchor; }
    QString selectedText() const;
    // Moves the caret to `position` (snapped to a grapheme boundary); `extend` keeps the anchor.
    void setCaret(int position, bool extend = false);
    void selectAll();
    // Selects the word around `position` (a double click).
    void selectWord(int position);

    // Moves by one grapheme, one word, or to an end; without `extend` a selection
    // collapses to its side first.
    void moveBackward(bool extend = false);
    void moveForward(bool extend = false);
    void moveWordBackward(bool extend = false);
    void moveWordForward(bool extend = false);
    void moveToStart(bool extend = false);
    void moveToEnd(bool extend = false);

    // Typing and pasting: replaces the selection. Line breaks become spaces and other
    // control characters are dropped, since the field has one line.
    bool insertText(const QString& text);
    bool deleteBackward();
    bool deleteForward();
    bool deleteWordBackward();
    // Removes the selection (cut after copy).
    bool deleteSelection();

    // Input method: the pre-edit text is shown at the caret, marked, and is not part of
    // the text until committed. A commit replaces the selection, or the given span
    // relative to the caret (UTF-16 units), and ends the pre-edit.
    void setPreedit(const QString& preedit, int cursor);
    bool commit(const QString& text, int replacementStart = 0, int replacementLength = 0);
    QString preedit() const { return m_preedit; }
    int preeditCursor() const { return m_preeditCursor; }
    bool hasPreedit() const { return !m_preedit.isEmpty(); }
    // What is drawn: the text with the pre-edit at the caret, and where the caret is in it.
    QString displayText() const;
    int displayCaret() const;

    // Undo history. Consecutive typing is one step; a caret move ends the step.
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    bool undo();
    bool redo();
    void clearHistory();

    static QString sanitized(const QString& text);

private:
    struct Snapshot {
        QString text;
        int caret = 0;
        int anchor = 0;
    };
    enum class EditKind { None, Typing, Deleting, Other };

    Snapshot snapshot() const { return {m_text, m_caret, m_anchor}; }
    void restore(const Snapshot& s);
    // Records the state before an edit of `kind`, joining it to the running step when it continues it.
    void recordEdit(EditKind kind);
    bool replaceRange(Range range, const QString& replacement, EditKind kind);
    int previousGrapheme(int position) const;
    int nextGrapheme(int position) const;
    int previousWord(int position) const;
    int nextWord(int position) const;
    int snapped(int position) const;
    void moveTo(int position, bool extend);

    QString m_text;
    int m_caret = 0;
    int m_anchor = 0;
    QString m_preedit;
    int m_preeditCursor = 0;
    std::vector<Snapshot> m_undo;
    std::vector<Snapshot> m_redo;
    EditKind m_lastEdit = EditKind::None;
};

} // namespace platform::ui
