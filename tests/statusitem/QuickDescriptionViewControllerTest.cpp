/*
 * Tests the real quick-description content in its real window, using made-up key and mouse events
 * and a manual clock. SetUp opens the window at a fake icon; a test then advances 1.5 s when it
 * needs the pop-in finished, and 3 s after a dismissal when it needs the window closed. Results
 * are read from the labels, the button title and the recording delegate. A second fixture builds
 * on the first, draws the window into an image and measures the contrast of its texts in both
 * themes.
 */
#include "statusitem/QuickDescriptionViewController.h"

#include "QuickDescriptionFakes.h"
#include "platform/services/Appearance.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "statusitem/TextLabelView.h"
#include "statusitem/TimerDisplayViewController.h"
#include "support/Contrast.h"
#include "support/ManualClockFixture.h"
#include "toolkit/QuilloryAppearance.h"

#include <gtest/gtest.h>

using namespace quillory;
using namespace testsupport;
using platform::ui::Key;
using platform::ui::KeyEvent;
using platform::ui::MouseEvent;

namespace {

// The real content in its real window, as a gesture opens it.
class QuickDescriptionContentTest : public ManualClockTest {
protected:
    FakePanel anchor; // only for its icon window
    RecordingDelegate delegate;
    // Declared after the delegate, so it is destroyed first and its delegate pointer stays valid
    // to the end.
    std::unique_ptr<QuickDescriptionWindowController> window = makeQuickDescriptionWindowController();
    // Refers to an object inside `window`, so it must be declared after it. The cast is unchecked
    // and relies on the factory making this content type.
    QuickDescriptionViewController& content = static_cast<QuickDescriptionViewController&>(window->content());

    void SetUp() override
    {
        window->setDelegate(&delegate);
        // Ten minutes on the manual clock. The longest test advances 1.5 + 60 + 3 + 120 = 184.5 s,
        // so the date is never reached.
        window->setDate(clock.now().addSecs(600));
        window->showRelativeToRect(anchor.icon->bounds(), *anchor.icon);
    }
    void key(Key k, const QString& text = {})
    {
        KeyEvent event;
        event.type = KeyEvent::Type::KeyDown;
        event.key = k;
        event.characters = text;
        // The event goes to the window, not to the field, so it arrives in the field only if the
        // field has the focus.
        window->window().sendKeyEvent(event);
    }
    void type(const QString& text)
    {
        // One key press per character, each with an unknown key code, so the field must take the
        // text from `characters`.
        for (QChar c : text)
            key(Key::Unknown, QString(c));
    }
    QString buttonTitle() const { return content.saveButton()->title(); }
    QString remaining() const { return content.timerDisplayViewController()->timerLabel()->stringValue(); }
};

} // namespace

TEST_F(QuickDescriptionContentTest, TheButtonFollowsTheFieldAndTypingStopsTheCountdown)
{
    EXPECT_EQ(content.titleLabel()->stringValue(), "Reminder created");
    EXPECT_EQ(content.descriptionTextField()->placeholderString(), "Optional description");
    // The suffix is there from the first moment, although the countdown itself waits for the
    // pop-in to finish.
    EXPECT_EQ(buttonTitle(), "Close (5)");
    clock.advance(1.5); // the pop-in comes to rest
    EXPECT_TRUE(window->isCountingDown());

    // Typing reaches the field at once: it is the first responder of the key window.
    type("b");
    EXPECT_EQ(content.descriptionTextField()->stringValue(), "b");
    EXPECT_EQ(buttonTitle(), "Add a description");
    EXPECT_FALSE(window->isCountingDown());
    key(Key::Backspace);
    EXPECT_EQ(buttonTitle(), "Close") << "no suffix comes back";
    type("   ");
    EXPECT_EQ(buttonTitle(), "Close") << "blanks are no description";
    // Much longer than the five-second countdown, so a countdown that had quietly started again
    // would have dismissed the window by now.
    clock.advance(20);
    EXPECT_FALSE(window->isDismissing());
}

TEST_F(QuickDescriptionContentTest, TheButtonSavesTheTextAsTypedOrOnlyClosesWhenBlank)
{
    // Blankness decides only whether to save: the first row keeps its outer blanks in the saved
    // text, the other two expect no save at all.
    struct Case {
        QString typed;
        QStringList saved;
    } cases[] = {{"  tea  ", {"  tea  "}}, {" \t", {}}, {"", {}}};
    for (const Case& c : cases) {
        // New for each case, so `saved` starts empty, and declared before `w` so that it outlives
        // the window reporting to it.
        RecordingDelegate recorder;
        auto w = makeQuickDescriptionWindowController();
        // Hides the fixture's member of the same name; in this loop `content` belongs to the new
        // window.
        auto& content = static_cast<QuickDescriptionViewController&>(w->content());
        w->setDelegate(&recorder);
        w->showRelativeToRect(anchor.icon->bounds(), *anchor.icon);
        // Set directly and not typed, so the tab goes in as text and no key handling takes part.
        content.descriptionTextField()->setStringValue(c.typed);
        content.saveButton()->performClick();
        EXPECT_EQ(recorder.saved, c.saved) << c.typed.toStdString();
        EXPECT_TRUE(w->isDismissing()) << c.typed.toStdString();
        clock.advance(3);
        EXPECT_TRUE(w->isClosed());
        EXPECT_EQ(content.descriptionTextField()->stringValue(), QString()) << "emptied as it pops out";
    }
}

TEST_F(QuickDescriptionContentTest, ReturnInTheFieldSaves)
{
    type("walk");
    key(Key::Return);
    EXPECT_EQ(delegate.saved, QStringList{"walk"});
}

TEST_F(QuickDescriptionContentTest, MovingThePointerOverTheContentStopsTheCountdown)
{
    clock.advance(1.5);
    ASSERT_TRUE(window->isCountingDown());
    MouseEvent moved;
    moved.type = MouseEvent::Type::MouseMoved;
    // In window coordinates; the centre of the frame lies within the content whatever its size.
    moved.locationInWindow = window->window().contentView()->frame().center();
    window->window().sendMouseEvent(moved);
    EXPECT_FALSE(window->isCountingDown());
    EXPECT_EQ(buttonTitle(), "Close");
}

TEST_F(QuickDescriptionContentTest, TheRemainingTimeCountsDownWhileShownOnly)
{
    const QString atShow = remaining();
    EXPECT_TRUE(content.isUpdatingDisplay());
    clock.advance(1.5);
    window->quickDescriptionDidShowActivity(); // keep it open
    // A whole minute, so the text would differ even in a label that shows no seconds.
    clock.advance(60);
    const QString aMinuteLater = remaining();
    EXPECT_NE(aMinuteLater, atShow);

    window->quickDescriptionDidDismiss();
    clock.advance(3);
    ASSERT_TRUE(window->isClosed());
    EXPECT_FALSE(content.isUpdatingDisplay());
    // Taken after the close, so the comparison two minutes later checks the label itself and not
    // just the flag above.
    const QString atClose = remaining();
    clock.advance(120);
    EXPECT_EQ(remaining(), atClose);
}

TEST_F(QuickDescriptionContentTest, CancelReportsTheCancel)
{
    content.cancelReminder();
    // The clock has not moved since the cancel, so "didDismiss", which follows the pop-out, is not
    // in the list yet.
    EXPECT_EQ(delegate.calls, (QStringList{"cancel", "willDismiss"}));
}

namespace {

// The window in the light and the dark theme: every text, the placeholder and what is
// typed too, stands out at least 3:1 from the white panel or the dark title bar.
class QuickDescriptionContrast : public QuickDescriptionContentTest, public ::testing::WithParamInterface<bool> {
protected:
    // True is the dark theme. The base fixture has already built its window when these members are
    // made, so the theme is in force from the show in SetUp(), not from the window's construction.
    platform::services::FixedAppearance theme{GetParam()};
    platform::services::ScopedAppearance themeScope{theme};

    void SetUp() override
    {
        QuilloryAppearance::sharedInstance(); // dynamic colours follow the theme, as in the program
        QuickDescriptionContentTest::SetUp();
        clock.advance(1.5); // the pop-in comes to rest
    }
    // `skipLeft` leaves the field's caret out of the measure.
    double contrastOf(const platform::ui::View* view, int skipLeft = 0)
    {
        // A missing view counts as contrast 0, which fails the 3.0 check without a crash.
        if (!view)
            return 0;
        const QImage image = window->window().renderToImage();
        const auto r = view->convertRectToView(view->bounds(), nullptr);
        // The view's y runs upwards and the image's rows run downwards, so the top row is the
        // height less maxY: in an image 150 high, a view reaching up to 120 starts at row 30.
        // `skipLeft` is added to x and taken from the width, which leaves the right edge where it
        // was.
        return textContrast(image, QRect(int(r.x()) + skipLeft, int(image.height() - r.maxY()), int(r.width()) - skipLeft,
                                         int(r.height())));
    }
};

TEST_P(QuickDescriptionContrast, EveryTextStandsOut)
{
    EXPECT_GE(contrastOf(content.titleLabel()), 3.0);
    EXPECT_GE(contrastOf(content.timerDisplayViewController()->timerLabel()), 3.0);
    EXPECT_GE(contrastOf(content.timerDisplayViewController()->absoluteTimeLabel()), 3.0);
    EXPECT_GE(contrastOf(content.descriptionTextField(), 8), 3.0) << "the placeholder";
    EXPECT_GE(contrastOf(content.saveButton()), 3.0) << "Close (5)";
    // Typing changes two texts at once, the field's and the button's, so both are measured again.
    type(QStringLiteral("milk"));
    EXPECT_GE(contrastOf(content.descriptionTextField(), 8), 3.0) << "the typed text";
    EXPECT_GE(contrastOf(content.saveButton()), 3.0) << "Add a description";
}

INSTANTIATE_TEST_SUITE_P(Themes, QuickDescriptionContrast, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

} // namespace
