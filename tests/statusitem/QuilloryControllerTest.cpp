/*
 * Takes the gesture controller through press, start, drag and release with a fake panel, and
 * checks the timers, windows and delegate calls that result. The panel runs its release completion
 * 0.3 s later on the manual clock, so tests advance by that much before they look for a timer.
 * Windows come from a factory passed to the controller, which puts a fake content in each and
 * notes it in `contents`.
 */
#include "statusitem/QuilloryController.h"

#include "QuickDescriptionFakes.h"
#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

using namespace quillory;
using namespace testsupport;
using platform::ui::MouseEvent;

namespace {

class QuilloryControllerTest : public ManualClockTest {
protected:
    // Owned by the controller; valid only while that lives.
    FakePanel* panel = nullptr;
    // Not owned: each content belongs to its window controller, so an entry must not be used once
    // that controller is gone.
    std::vector<FakeContent*> contents;
    RecordingDelegate delegate;
    std::unique_ptr<QuilloryController> controller;

    void SetUp() override
    {
        auto made = std::make_unique<FakePanel>();
        panel = made.get();
        controller = std::make_unique<QuilloryController>(std::move(made), [this] {
            auto content = std::make_unique<FakeContent>();
            // The pointer is noted before the move, which leaves `content` empty.
            contents.push_back(content.get());
            return std::make_unique<QuickDescriptionWindowController>(std::move(content));
        });
        controller->setDelegate(&delegate);
    }

    void gesture(double below, const QDateTime& due)
    {
        controller->didMouseDown(MouseEvent());
        controller->start();
        controller->didMouseDragged(MouseEvent());
        // Must follow the press, which resets the panel's date and cancel flag. The gesture is
        // left unreleased, so the test chooses when didMouseUp() comes.
        panel->dragTo(below, due);
    }
};

} // namespace

TEST_F(QuilloryControllerTest, AReleasedGestureCreatesATimerSevenSecondsAfterThePanelsDate)
{
    const QDateTime due = clock.now().addSecs(3600);
    gesture(200, due);
    EXPECT_TRUE(panel->window.isVisible());
    // Read before the release, since the timer must start at this moment and not 0.3 s later, when
    // the completion creates it.
    const QDateTime released = clock.now();
    controller->didMouseUp(MouseEvent());
    // The announcement comes with the release itself; "create" follows only from the completion.
    EXPECT_EQ(delegate.calls, QStringList{"willCreate"});
    clock.advance(0.3);
    ASSERT_EQ(delegate.created.size(), 1u);
    EXPECT_EQ(delegate.created[0].title, QString());
    EXPECT_EQ(delegate.created[0].start, released);
    // The drag gave 3600 s from the start, so the timer is due at 3607 s.
    EXPECT_EQ(delegate.created[0].due, due.addSecs(7));
    EXPECT_FALSE(panel->window.isVisible());
    ASSERT_NE(controller->quickDescriptionWindowController(), nullptr);
    EXPECT_EQ(controller->quickDescriptionWindowController()->date(), due.addSecs(7));
    EXPECT_TRUE(controller->quickDescriptionWindowController()->window().isVisible());
}

TEST_F(QuilloryControllerTest, ACancelledGestureOnlyHidesThePanel)
{
    // 20 is within the panel's limit of 50, so the release counts as cancelled although a date is
    // set.
    gesture(20, clock.now().addSecs(600));
    controller->didMouseUp(MouseEvent());
    clock.advance(0.3);
    EXPECT_TRUE(delegate.created.empty());
    // "willCreate" is reported for a cancelled gesture too, so it does not promise that a timer
    // follows.
    EXPECT_EQ(delegate.calls, QStringList{"willCreate"});
    EXPECT_EQ(controller->quickDescriptionWindowController(), nullptr);
    EXPECT_FALSE(panel->window.isVisible());
}

// A new press and drag while the first gesture's oval is still animating must not
// change the first timer, and the first completion must not take down the panel of
// the gesture in progress.
TEST_F(QuilloryControllerTest, ASecondGestureDuringTheAnimationKeepsTheFirstTimerAndThePanel)
{
    const QDateTime dueA = clock.now().addSecs(7200);
    gesture(200, dueA);
    controller->didMouseUp(MouseEvent());

    clock.advance(0.1);
    // This press wipes the panel's date while A's completion is still 0.2 s away, so A's date must
    // have been read by then.
    gesture(300, clock.now().addSecs(9000)); // B pressed and dragged

    clock.advance(0.2); // A's completion runs
    ASSERT_EQ(delegate.created.size(), 1u);
    EXPECT_EQ(delegate.created[0].due, dueA.addSecs(7));
    // A's completion must leave B's state alone: the gesture still counts as live and its panel
    // stays up.
    EXPECT_TRUE(controller->isGestureLive());
    EXPECT_TRUE(panel->window.isVisible()) << "B is still being dragged";

    panel->dragTo(10, clock.now().addSecs(60)); // B ends above the line: no timer
    controller->didMouseUp(MouseEvent());
    clock.advance(0.3);
    EXPECT_EQ(delegate.created.size(), 1u);
    EXPECT_FALSE(controller->isGestureLive());
    EXPECT_FALSE(panel->window.isVisible());
}

TEST_F(QuilloryControllerTest, ACompletionWithoutAStartStillOrdersThePanelOut)
{
    // Shown by hand, with no press or start before the release. The panel's cancel flag is still
    // at its initial true.
    panel->window.orderFront();
    controller->didMouseUp(MouseEvent());
    clock.advance(0.3);
    EXPECT_FALSE(panel->window.isVisible());
}

TEST_F(QuilloryControllerTest, AnEarlierOpenWindowSavesItsTextBeforeTheNextTimerIsAdded)
{
    gesture(200, clock.now().addSecs(600));
    controller->didMouseUp(MouseEvent());
    clock.advance(0.3);
    // Kept to compare addresses further down; it is not dereferenced after the second gesture.
    QuickDescriptionWindowController* first = controller->quickDescriptionWindowController();
    ASSERT_NE(first, nullptr);
    contents.back()->type("tea");

    // Drops the first gesture's calls, so the list below holds only what the second one causes.
    delegate.calls.clear();
    gesture(250, clock.now().addSecs(900));
    controller->didMouseUp(MouseEvent());
    clock.advance(0.3);
    // The first window's text went to the newest timer (its own) before the second was added.
    EXPECT_EQ(delegate.calls, (QStringList{"willCreate", "save", "willDismiss", "create"}));
    EXPECT_EQ(delegate.saved, QStringList{"tea"});
    EXPECT_NE(controller->quickDescriptionWindowController(), first);

    // The first window finishes its pop-out; its dismissal does not drop the second one.
    clock.advance(3);
    // Runs posted work as well, so that anything the dismissal put off is done before the checks.
    clock.runPosted();
    EXPECT_TRUE(delegate.calls.contains("didDismiss"));
    ASSERT_NE(controller->quickDescriptionWindowController(), nullptr);
    EXPECT_TRUE(controller->quickDescriptionWindowController()->window().isVisible());
}

TEST_F(QuilloryControllerTest, TheWindowIsReleasedAfterItsOwnDismissal)
{
    gesture(200, clock.now().addSecs(600));
    controller->didMouseUp(MouseEvent());
    clock.advance(0.3);
    // The dismissal starts from the window here, not from a new gesture, so no other window takes
    // its place and the pointer must end up null.
    controller->quickDescriptionWindowController()->quickDescriptionDidCancelReminder();
    clock.advance(3);
    clock.runPosted();
    EXPECT_EQ(controller->quickDescriptionWindowController(), nullptr);
    EXPECT_TRUE(delegate.calls.contains("cancel"));
    EXPECT_TRUE(delegate.calls.contains("didDismiss"));
}
