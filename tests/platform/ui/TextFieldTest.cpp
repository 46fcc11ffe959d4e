/*
 * Checks a text field from the outside, by sending key and input-method events to a window. The
 * window passes them to its first responder, the field changes its editor's text and posts
 * notifications, and observers in the fixture collect the senders and the way an editing session
 * ended. Further tests cover the clipboard, undo, the caret rectangle reported to Qt's input
 * method and the drawn placeholder.
 */
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>

#include <gtest/gtest.h>

using namespace platform::ui;
using platform::foundation::NotificationCenter;
using platform::graphics::Color;
using platform::graphics::Rect;

namespace {

class TextFieldTest : public ::testing::Test {
protected:
    // The member initialisers run before this body, so the observers are listening before the
    // field gets focus. The views belong to the window; field and other are plain pointers into
    // it.
    TextFieldTest()
    {
        auto content = std::make_unique<View>(Rect(0, 0, 200, 40));
        field = &content->addSubview(std::make_unique<TextField>(Rect(10, 10, 150, 20)));
        other = &content->addSubview(std::make_unique<TextField>(Rect(10, 30, 150, 10)));
        window.setContentView(std::move(content));
        window.makeKeyAndOrderFront();
        window.makeFirstResponder(field);
    }

    // Goes through the window and not straight to field, so the key reaches whatever has focus. No
    // matching key-up is sent.
    void key(Key k, const QString& text = {}, ModifierFlags modifiers = {})
    {
        KeyEvent event;
        event.type = KeyEvent::Type::KeyDown;
        event.key = k;
        event.characters = text;
        event.modifiers = modifiers;
        window.sendKeyEvent(event);
    }
    void type(const QString& text)
    {
        // Sends one key press per UTF-16 unit, which is why "Tea" gives three change
        // notifications.
        for (QChar c : text)
            key(Key::Unknown, QString(c));
    }

    Window window{Rect(0, 0, 200, 40), WindowStyle::titled};
    TextField* field = nullptr;
    TextField* other = nullptr;
    std::vector<const void*> changes;
    std::vector<int> endings;
    // Both tokens are declared after the vectors their callbacks fill, and so are destroyed before
    // them.
    platform::foundation::ObserverToken changeToken = NotificationCenter::defaultCenter().addObserver(
        TextField::didChangeNotification, nullptr, [this](const auto& n) { changes.push_back(n.object); });
    platform::foundation::ObserverToken endToken = NotificationCenter::defaultCenter().addObserver(
        TextField::didEndEditingNotification, nullptr, [this](const auto& n) {
            // An ending posted by other would fail here, in whichever test caused it.
            EXPECT_EQ(n.object, field);
            endings.push_back(n.userInfo.value(TextField::textMovementKey).toInt());
        });
};

} // namespace

TEST_F(TextFieldTest, TypingChangesTheTextAndNamesTheField)
{
    type("Tea");
    EXPECT_EQ(field->stringValue(), "Tea");
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes.front(), field);
    key(Key::Left);
    key(Key::Backspace);
    // Left steps back over the "a", so Backspace takes the "e".
    EXPECT_EQ(field->stringValue(), "Ta");
    field->setStringValue("set by the program");
    EXPECT_EQ(changes.size(), 4u) << "no notification for the program's own change";
}

TEST_F(TextFieldTest, ReturnTabAndFocusLossEndEditing)
{
    int actions = 0;
    field->setAction([&](TextField& sender) {
        EXPECT_EQ(&sender, field);
        ++actions;
    });
    type("a");
    key(Key::Return);
    EXPECT_EQ(actions, 1);
    type("b");
    key(Key::Tab);
    type("c");
    window.makeFirstResponder(other);
    // Return and Tab end a session but leave the field with focus: "c" still goes into it, and the
    // last ending names it.
    EXPECT_EQ(endings, (std::vector<int>{TextField::Return, TextField::Tab, TextField::Other}));
    window.makeFirstResponder(field);
    window.makeFirstResponder(other);
    EXPECT_EQ(endings.size(), 3u) << "no edit, no ending on focus loss";
}

TEST_F(TextFieldTest, InputMethodPreeditThenCommit)
{
    InputMethodEvent preedit;
    preedit.preeditString = "ni";
    preedit.preeditCursor = 2;
    window.sendInputMethodEvent(preedit);
    // While composing, the characters are in the editor's display text alone; the single change
    // counted at the end comes from the commit.
    EXPECT_EQ(field->stringValue(), "");
    EXPECT_EQ(field->editor().displayText(), "ni");
    InputMethodEvent commit;
    commit.commitString = QString::fromUtf8("\u4f60");
    window.sendInputMethodEvent(commit);
    EXPECT_EQ(field->stringValue(), QString::fromUtf8("\u4f60"));
    EXPECT_FALSE(field->editor().hasPreedit());
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(TextFieldTest, TheInputMethodHearsEveryCaretMoveAndFollowsIt)
{
    // An input method places its candidate window at the caret; it asks again only when
    // told, so typing and moving must tell it, or the window stays where editing began.
    for (int i = 0; i < 20 && QGuiApplication::focusWindow() == nullptr; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_NE(QGuiApplication::focusWindow(), nullptr);
    QInputMethod* im = QGuiApplication::inputMethod();
    int told = 0;
    // The callback refers to the local told, while the QInputMethod lives on after the test, so
    // the connection has to be cut at the end.
    const auto connection = QObject::connect(im, &QInputMethod::cursorRectangleChanged, [&] { ++told; });
    const double start = im->cursorRectangle().x();

    type("wide");
    EXPECT_GE(told, 4);
    const double typed = im->cursorRectangle().x();
    EXPECT_GT(typed, start);
    told = 0;
    key(Key::Left);
    key(Key::Home);
    // The caret goes from 4 to 3 and then to 0: two moves, two signals.
    EXPECT_EQ(told, 2);
    EXPECT_NEAR(im->cursorRectangle().x(), start, 1);
    // Another field's caret is not ours to report.
    told = 0;
    other->setStringValue(QStringLiteral("elsewhere"));
    EXPECT_EQ(told, 0);
    QObject::disconnect(connection);
}

TEST_F(TextFieldTest, CopyPasteAndItsOwnUndoWhileFocused)
{
    type("milk");
    key(Key::A, "a", Modifier::Command);
    key(Key::C, "c", Modifier::Command);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "milk");
    // Drops the selection first; otherwise the paste would replace "milk" instead of following it.
    key(Key::End);
    key(Key::V, "v", Modifier::Command);
    EXPECT_EQ(field->stringValue(), "milkmilk");
    key(Key::Z, "z", Modifier::Command);
    // The paste is an undo step of its own, apart from the typing before it.
    EXPECT_EQ(field->stringValue(), "milk");
    key(Key::Z, "Z", Modifier::Command | Modifier::Shift);
    EXPECT_EQ(field->stringValue(), "milkmilk");
    QGuiApplication::clipboard()->setText("line one\nline two");
    key(Key::V, "v", Modifier::Command);
    // A pasted line break becomes a space, so the field stays on one line.
    EXPECT_EQ(field->stringValue(), "milkmilkline one line two");

    window.makeFirstResponder(other);
    window.makeFirstResponder(field);
    key(Key::Z, "z", Modifier::Command);
    EXPECT_EQ(field->stringValue(), "milkmilkline one line two") << "the history ends with the editing session";
}

TEST_F(TextFieldTest, PlaceholderShowsOnlyWhileEmpty)
{
    field->setTextColor(Color(0, 0, 0, 1));
    AttributedString placeholder("Description");
    placeholder.setForegroundColor(Color(1, 0, 0, 1), 0, placeholder.length());
    field->setPlaceholderAttributedString(placeholder);
    window.makeFirstResponder(other);
    // Uses thresholds and not an exact colour, because antialiased glyph edges blend. Blue is not
    // looked at.
    auto reddish = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.alpha() > 100 && c.red() > 150 && c.green() < 100;
            }
        return count;
    };
    const QImage empty = field->renderToImage(2.0);
    EXPECT_GT(reddish(empty), 20) << "the placeholder in its own colour";
    field->setStringValue("Tea");
    const QImage filled = field->renderToImage(2.0);
    EXPECT_EQ(reddish(filled), 0);
    // Counts pixels by opacity alone; that none of them is the placeholder's red was checked just
    // above.
    int dark = 0;
    for (int y = 0; y < filled.height(); ++y)
        for (int x = 0; x < filled.width(); ++x)
            dark += filled.pixelColor(x, y).alpha() > 150;
    EXPECT_GT(dark, 20) << "the text is drawn";
}
