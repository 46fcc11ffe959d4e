/*
 * Moves a manual clock through the life of a countdown controller and checks the exact sequence of
 * callbacks. One recorder is both data source and delegate: the date it returns decides whether
 * the countdown starts, goes on or stops, and the calls it receives go into a single list, so
 * their order is checked too. A start request takes effect on a later turn, which is why tests run
 * the posted tasks after attach() before they advance the clock.
 */
#include "platform/foundation/Timer.h"
#include "support/ManualClockFixture.h"
#include "timerlist/MenubarCountdownController.h"

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

using namespace quillory;

namespace {

// A data source with a date the test sets, and a delegate that writes down every call.
struct Recorder final : MenubarCountdownDataSource, MenubarCountdownDelegate {
    std::optional<QDateTime> date;
    QStringList calls;
    // Runs inside the "past" callback, so a test can offer a new date before the controller asks
    // for one again.
    std::function<void()> onDateDidGoPast;

    std::optional<QDateTime> dateForMenubarCountdownController(MenubarCountdownController&) override { return date; }
    void menubarCountdownControllerWillStart(MenubarCountdownController&) override { calls << QStringLiteral("willStart"); }
    void menubarCountdownControllerDidStart(MenubarCountdownController&) override { calls << QStringLiteral("didStart"); }
    void menubarCountdownControllerDidUpdateWithString(MenubarCountdownController&, const QString& text) override
    {
        calls << QStringLiteral("text:") + text;
    }
    void menubarCountdownControllerWillStop(MenubarCountdownController&) override { calls << QStringLiteral("willStop"); }
    void menubarCountdownControllerDidStop(MenubarCountdownController&) override { calls << QStringLiteral("didStop"); }
    void menubarCountdownControllerDateDidGoPast(MenubarCountdownController&) override
    {
        calls << QStringLiteral("past");
        if (onDateDidGoPast)
            onDateDidGoPast();
    }
};

class Countdown : public testsupport::ManualClockTest {
protected:
    QDateTime in(double seconds) const { return clock.now().addMSecs(qint64(seconds * 1000)); }

    // As the central controller wires it: the data source first, then the delegate.
    void attach()
    {
        controller->setDataSource(&recorder);
        controller->setDelegate(&recorder);
    }
    // Empties the list as it hands it over, so each expectation covers only the calls since the
    // previous take().
    QStringList take()
    {
        QStringList calls = recorder.calls;
        recorder.calls.clear();
        return calls;
    }

    // Declared before the controller and therefore destroyed after it, because the controller is
    // given pointers to it.
    Recorder recorder;
    std::unique_ptr<MenubarCountdownController> controller = std::make_unique<MenubarCountdownController>();
};

TEST_F(Countdown, StartsOnlyForADateAfterNowAndShowsTheFirstTextAtOnce)
{
    // A date equal to now does not start a countdown, although a running one still shows it as 0s.
    recorder.date = in(0);
    attach();
    clock.runPosted();
    EXPECT_EQ(take(), QStringList());
    EXPECT_EQ(controller->countdownTimer(), nullptr);

    recorder.date = in(1);
    controller->checkToStartCountdown();
    EXPECT_EQ(take(), QStringList()) << "the start comes on a later turn";
    clock.runPosted();
    EXPECT_EQ(take(), (QStringList{"willStart", "didStart", "text:1s"}));
    EXPECT_EQ(controller->date(), recorder.date);
}

TEST_F(Countdown, TicksOnceASecondAndStopsOnceThePassedDateHasNoSuccessor)
{
    recorder.date = in(2);
    attach();
    clock.runPosted();
    take();
    EXPECT_EQ(clock.pendingTaskCount(), 1u) << "one wake-up armed while running";

    clock.advance(1);
    EXPECT_EQ(take(), QStringList{"text:1s"});
    clock.advance(1);
    EXPECT_EQ(take(), QStringList{"text:0s"}) << "a date equal to now still counts";
    clock.advance(1);
    // Three seconds in, the date is one second past. The controller reports that and blanks the
    // title, but runs on for one more tick so that the store can offer a successor.
    EXPECT_EQ(take(), QStringList({"past", "text:"})) << "the store is told once; the title goes empty";
    EXPECT_TRUE(controller->alreadyAskedForNewData());
    clock.advance(1);
    EXPECT_EQ(take(), QStringList({"willStop", "didStop"}));
    EXPECT_FALSE(controller->date());
    EXPECT_FALSE(controller->alreadyAskedForNewData());

    // Lets tasks left over from the stop finish first, so that the count shows only what is still
    // armed.
    clock.runPosted();
    EXPECT_EQ(clock.pendingTaskCount(), 0u) << "idle: nothing left to wake up for";
    clock.advance(10);
    EXPECT_EQ(take(), QStringList());
}

TEST_F(Countdown, GoesOnWithTheNextDateTheStoreOffersAfterOnePassed)
{
    recorder.date = in(1);
    // in() reads the clock when the callback runs, two seconds after the start, so the new date
    // lies 123 seconds after the start. One tick later 120 seconds remain, hence "2m".
    recorder.onDateDidGoPast = [this] { recorder.date = in(121); };
    attach();
    clock.runPosted();
    clock.advance(2);
    EXPECT_EQ(take(), (QStringList{"willStart", "didStart", "text:1s", "text:0s", "past", "text:"}));
    clock.advance(1);
    EXPECT_EQ(take(), QStringList{"text:2m"});
    EXPECT_FALSE(controller->alreadyAskedForNewData());
}

TEST_F(Countdown, StopsWhenTheStoreEmpties)
{
    recorder.date = in(60);
    attach();
    clock.runPosted();
    take();
    // Having no date at all ends the countdown at the next tick, without the "past" call and the
    // extra tick that a passed date gets.
    recorder.date.reset();
    clock.advance(1);
    EXPECT_EQ(take(), QStringList({"willStop", "didStop"}));
    clock.runPosted();
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}

TEST_F(Countdown, DestroyStopsTheTicksWithoutTellingAnyone)
{
    recorder.date = in(60);
    attach();
    clock.runPosted();
    take();
    controller->destroy();
    clock.advance(5);
    EXPECT_EQ(take(), QStringList());
    clock.runPosted();
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}

TEST_F(Countdown, RepeatedStartRequestsKeepOneTimer)
{
    recorder.date = in(60);
    attach();
    clock.runPosted();
    // The countdown is already running, so these two requests must neither announce a second start
    // nor add a second timer, which would double the texts.
    controller->checkToStartCountdown();
    controller->checkToStartCountdown();
    clock.runPosted();
    EXPECT_EQ(take(), (QStringList{"willStart", "didStart", "text:1m"}));
    clock.advance(1);
    EXPECT_EQ(take(), QStringList{"text:59s"}) << "one tick a second, not two";
}

TEST_F(Countdown, WithoutFetchingItKeepsCountingTowardTheKnownDate)
{
    recorder.date = in(3);
    attach();
    clock.runPosted();
    take();
    // From here on the recorder's date is not read: one second into the three, "2s" is left,
    // whatever the recorder offers.
    controller->setFetchDataFromDataSource(false);
    recorder.date = in(1);
    clock.advance(1);
    EXPECT_EQ(take(), QStringList{"text:2s"}) << "a new earlier timer does not count yet";
    clock.advance(3);
    EXPECT_EQ(take(), (QStringList{"text:1s", "text:0s", "text:"})) << "past: empty text, no stop";

    // The timer has kept ticking behind the empty text, so the next tick picks up this date and
    // shows 29s without a new willStart.
    recorder.date = in(30);
    controller->setFetchDataFromDataSource(true);
    clock.advance(1);
    EXPECT_EQ(take(), QStringList{"text:29s"});
}

TEST_F(Countdown, AControllerGoneBeforeItsStartDoesNothing)
{
    recorder.date = in(60);
    attach();
    // The start requested by attach() is still posted at this point, and running it must not reach
    // the deleted controller.
    controller.reset();
    clock.runPosted();
    clock.advance(2);
    EXPECT_EQ(take(), QStringList());
}

} // namespace
