/*
 * Checks a one-line text model: typing, deleting, caret and word moves, selection, input-method
 * pre-edit and undo, with no view or window involved. Positions are UTF-16 offsets into a QString.
 * The tests drive the model through its own calls and compare the text and caret afterwards; a
 * false result from an edit means that it changed nothing.
 */
#include "platform/ui/TextEditingModel.h"

#include <gtest/gtest.h>

using platform::ui::TextEditingModel;
using Range = TextEditingModel::Range;

namespace {

// The caret ends up after the text, as setText() leaves it, so tests that need it elsewhere move
// it first.
TextEditingModel modelWith(const QString& text)
{
    TextEditingModel model;
    model.setText(text);
    return model;
}

} // namespace

TEST(TextEditingModelTest, TypingReplacesTheSelectionAndMovesTheCaret)
{
    auto model = modelWith("Tea");
    EXPECT_EQ(model.caret(), 3);
    model.setCaret(0);
    // The true extends the selection from the old caret instead of dropping it.
    model.setCaret(3, true);
    EXPECT_EQ(model.selectedText(), "Tea");
    EXPECT_TRUE(model.insertText("Coffee"));
    EXPECT_EQ(model.text(), "Coffee");
    EXPECT_EQ(model.caret(), 6);
    EXPECT_FALSE(model.hasSelection());
    EXPECT_FALSE(model.insertText(""));
}

TEST(TextEditingModelTest, OneLineOnly)
{
    struct Case { QString typed; QString stored; };
    // A line break or tab turns into one space, with \r\n counting as one break, while a control
    // character such as U+0007 is dropped.
    const Case cases[] = {
        {"a\nb", "a b"}, {"a\r\nb", "a b"}, {"a\rb", "a b"}, {"a\tb", "a b"},
        {QString("a") + QChar(0x2028) + "b", "a b"}, {QString("a") + QChar(0x07) + "b", "ab"},
    };
    for (const Case& c : cases) {
        TextEditingModel model;
        model.insertText(c.typed);
        EXPECT_EQ(model.text(), c.stored) << c.typed.toStdString();
    }
}

TEST(TextEditingModelTest, CaretStepsOverWholeGraphemes)
{
    // "e" with a combining acute accent, then a surrogate pair, then a letter.
    const QString text = QString("e\u0301") + QString::fromUcs4(U"\U0001F600") + "x";
    auto model = modelWith(text);
    model.moveToStart();
    // The e and its accent take two units, the surrogate pair two and x one, giving 2, 4 and 5; a
    // further step at the end stays at 5.
    const int expected[] = {2, 4, 5, 5};
    for (int position : expected) {
        model.moveForward();
        EXPECT_EQ(model.caret(), position);
    }
    EXPECT_TRUE(model.deleteBackward());
    EXPECT_EQ(model.text(), text.left(4));
    EXPECT_TRUE(model.deleteBackward());
    EXPECT_EQ(model.text(), text.left(2));
    model.setCaret(1); // inside the accented letter
    EXPECT_EQ(model.caret(), 0);
    EXPECT_TRUE(model.deleteForward());
    EXPECT_EQ(model.text(), "");
}

TEST(TextEditingModelTest, WordMovesAndSelections)
{
    auto model = modelWith("call the bakery");
    model.moveWordBackward();
    EXPECT_EQ(model.caret(), 9);
    model.moveWordBackward(true);
    EXPECT_EQ(model.selectedText(), "the ");
    model.moveForward(); // collapses to the selection's end
    EXPECT_EQ(model.caret(), 9);
    model.moveToStart();
    model.moveWordForward();
    // Moving forward stops at the end of "call", not at the start of the next word, whereas moving
    // backward stops at a word's start.
    EXPECT_EQ(model.caret(), 4);
    model.selectWord(6);
    EXPECT_EQ(model.selectedRange(), (Range{5, 3}));
    model.moveToEnd();
    EXPECT_TRUE(model.deleteWordBackward());
    EXPECT_EQ(model.text(), "call the ");
    model.selectAll();
    EXPECT_TRUE(model.deleteSelection());
    EXPECT_EQ(model.text(), "");
    EXPECT_FALSE(model.deleteBackward());
    EXPECT_FALSE(model.deleteForward());
}

TEST(TextEditingModelTest, PreeditIsShownButNotPartOfTheTextUntilCommitted)
{
    auto model = modelWith("ab");
    model.setCaret(1);
    model.setPreedit("ni", 2);
    EXPECT_EQ(model.text(), "ab");
    EXPECT_EQ(model.displayText(), "anib");
    // The caret's 1 in the text plus the pre-edit's own cursor 2.
    EXPECT_EQ(model.displayCaret(), 3);
    EXPECT_TRUE(model.commit(QString::fromUtf8("\u4f60")));
    EXPECT_FALSE(model.hasPreedit());
    EXPECT_EQ(model.text(), QString::fromUtf8("a\u4f60b"));
    EXPECT_EQ(model.caret(), 2);
    // A commit may replace text before the caret (a dead key or a correction).
    EXPECT_TRUE(model.commit("X", -2, 2));
    // The start counts from the caret: 2 - 2 = 0. The two units from there, "a" and the character
    // committed before, give way to X.
    EXPECT_EQ(model.text(), "Xb");
    EXPECT_EQ(model.caret(), 1);
    // A cancelled pre-edit commits nothing.
    model.setPreedit("zz", 1);
    EXPECT_FALSE(model.commit(""));
    EXPECT_EQ(model.displayText(), "Xb");
}

TEST(TextEditingModelTest, UndoAndRedoGroupTyping)
{
    TextEditingModel model;
    for (QChar c : QString("milk"))
        model.insertText(c);
    model.moveBackward(); // a caret move ends the step
    model.moveForward();
    model.insertText("!");
    model.deleteBackward();
    model.deleteBackward();
    EXPECT_EQ(model.text(), "mil");

    ASSERT_TRUE(model.undo());
    // The two deletions form one step, apart from the "!" typed before them.
    EXPECT_EQ(model.text(), "milk!");
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(model.text(), "milk");
    EXPECT_EQ(model.caret(), 4);
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(model.text(), "");
    EXPECT_FALSE(model.undo());

    ASSERT_TRUE(model.redo());
    EXPECT_EQ(model.text(), "milk");
    model.insertText("y"); // a new edit drops what could be redone
    EXPECT_FALSE(model.canRedo());
    // Replacing the whole text this way clears the history instead of adding a step to it.
    model.setText("fresh");
    EXPECT_FALSE(model.canUndo());
}
