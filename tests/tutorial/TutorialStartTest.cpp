/*
 * Checks how the controller starts tutorials when asked by a notification, and when it lets go of
 * them. request() posts the notification, the controller calls its hook with the status item's
 * rectangle, and the hook returns a real handler wrapped in one that counts. The finish travels
 * back from the real handler through the wrapper to the controller, which releases the handler
 * only on a later turn of the clock.
 */
#include "TutorialFixture.h"

#include "statusitem/QuilloryController.h"
#include "statusitem/QuilloryStatusItemView.h"
#include "statusitem/StatusItemViewManager.h"

#include <gtest/gtest.h>

using namespace quillory;
using namespace tutorialtest;
using platform::foundation::NotificationCenter;

namespace {

// The real handler, counting what passes between it and the coordinator.
class CountingHandler final : public QuilloryTutorialHandling, public QuilloryTutorialDelegate {
public:
    // Kept outside the handler, which only holds a reference, so the number destroyed can still be
    // read afterwards.
    struct Counts {
        int made = 0;
        int finished = 0;
        int destroyed = 0;
        std::vector<Rect> rects;
    };
    CountingHandler(const Rect& rect, Counts& counts) : m_real(rect), m_counts(counts)
    {
        ++counts.made;
        counts.rects.push_back(rect);
    }
    ~CountingHandler() override { ++m_counts.destroyed; }
    Rect statusItemRect() const override { return m_real.statusItemRect(); }
    void setStatusItemRect(const Rect& rect) override { m_real.setStatusItemRect(rect); }
    bool hasTutorial() const override { return m_real.hasTutorial(); }
    void setTutorialDelegate(QuilloryTutorialDelegate* delegate) override
    {
        // The wrapper puts itself between the two: the real handler reports to it and it keeps the
        // outer delegate. Only the finish is passed on; the will-start and did-start calls go no
        // further.
        m_outer = delegate;
        m_real.setTutorialDelegate(this);
    }
    void startTutorial() override { m_real.startTutorial(); }
    void tutorialDidFinish() override
    {
        ++m_counts.finished;
        if (m_outer)
            m_outer->tutorialDidFinish();
    }

private:
    QuilloryTutorialHandler m_real;
    Counts& m_counts;
    QuilloryTutorialDelegate* m_outer = nullptr;
};

class TutorialStartTest : public TutorialTest {
protected:
    TutorialStartTest()
    {
        statusWindow.setContentView(std::make_unique<StatusItemViewManager>(Rect(0, 0, 21, 22)));
        auto* container = static_cast<StatusItemViewManager*>(statusWindow.contentView());
        container->layoutSubtreeIfNeeded();
        controller = std::make_unique<QuilloryController>(container->statusItemView());
        controller->startTutorialHook = [this](const Rect& rect) {
            return std::unique_ptr<QuilloryTutorialHandling>(std::make_unique<CountingHandler>(rect, counts));
        };
        announcements = NotificationCenter::defaultCenter().addObserver(
            QuilloryTutorial::willStartNotification, nullptr, [this](const auto&) { ++willStarts; });
    }
    // Members go in reverse order of declaration, which would destroy counts before controller. A
    // handler still held by the controller adds to counts as it goes, so the controller has to be
    // dropped first.
    ~TutorialStartTest() override { controller.reset(); }
    void request() { NotificationCenter::defaultCenter().post(QuilloryController::simulateTimerCreationNotification); }
    void runUntilIdle()
    {
        // At most 720 frames, or 12 s, where a run takes less than 8. The finish alone does not
        // destroy the handler, so the clock must move once more after the loop.
        for (int i = 0; i < 12 * 60 && controller->isTutorialPlaying(); ++i)
            clock.advance(1.0 / 60);
        clock.advance(0.1); // the deferred release
    }

    platform::ui::Window statusWindow{kItem, platform::ui::WindowStyle::borderless};
    std::unique_ptr<QuilloryController> controller;
    CountingHandler::Counts counts;
    int willStarts = 0;
    platform::foundation::ObserverToken announcements;
};

// A request while a run plays is ignored; the finished handler goes on the next turn,
// and the next request builds a new one where the status item is now. Two whole runs,
// also under the sanitizers.
TEST_F(TutorialStartTest, RequestsDuringARunAreIgnoredAndEachRunGetsANewWindow)
{
    request();
    EXPECT_TRUE(controller->isTutorialPlaying());
    ASSERT_EQ(counts.made, 1);
    EXPECT_EQ(counts.rects.front(), kItem);
    clock.advance(2.0);
    request();
    EXPECT_EQ(counts.made, 1);
    runUntilIdle();
    EXPECT_FALSE(controller->isTutorialPlaying());
    // Still one after the run is over, so the request made at 2 s was dropped and not saved up for
    // later.
    EXPECT_EQ(willStarts, 1);
    EXPECT_EQ(pointer.hidesSent, 1);
    EXPECT_EQ(pointer.unhidesSent, 1);
    EXPECT_EQ(counts.finished, 1);
    EXPECT_EQ(counts.destroyed, 1) << "released on the turn after its finish";

    // The tray moved the status item between the runs.
    const Rect moved(1760, 1058, 21, 22);
    // Moves the item 40 to the left. The rectangle is read at each request, so the second handler
    // has to get the new one.
    statusWindow.setFrame(moved);
    request();
    ASSERT_EQ(counts.made, 2);
    EXPECT_EQ(counts.rects.back(), moved);
    runUntilIdle();
    EXPECT_EQ(willStarts, 2);
    EXPECT_EQ(counts.finished, 2);
    EXPECT_EQ(counts.destroyed, 2);
    EXPECT_EQ(pointer.unhidesSent, 2);
    // Reckoned from the new place: (1770.5, 1069) + (-10, -400) = (1760.5, 669).
    EXPECT_EQ(pointer.position, moved.center() + QuilloryTutorial::simulatedDragTranslation);
    clock.advance(1);
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}

TEST_F(TutorialStartTest, NoFactoryOrNoPanelStartsNothing)
{
    controller->startTutorialHook = nullptr;
    request();
    EXPECT_FALSE(controller->isTutorialPlaying());
    EXPECT_EQ(willStarts, 0);

    struct NoPanel final : GesturePanel {
        void didMouseDown(const platform::ui::MouseEvent&) override {}
        void didMouseDragged(const platform::ui::MouseEvent&) override {}
        void showWindowAndStartDrag() override {}
        void didMouseUp(const platform::ui::MouseEvent&, std::function<void()>) override {}
        std::optional<QDateTime> deliveryDate() const override { return std::nullopt; }
        bool cancelTimer() const override { return true; }
        // Without a window there is no rectangle to give the hook, so the controller has to stop
        // before calling it.
        platform::ui::Window* panelWindow() override { return nullptr; }
        platform::ui::View& statusItemView() override { return view; }
        platform::ui::View view;
    };
    int made = 0;
    QuilloryController bare(std::make_unique<NoPanel>(), [] { return nullptr; });
    bare.startTutorialHook = [&](const Rect& rect) {
        ++made;
        return std::unique_ptr<QuilloryTutorialHandling>(std::make_unique<QuilloryTutorialHandler>(rect));
    };
    // Only bare is left to hear the next request, so made and the handler speak for it alone.
    controller.reset();
    request();
    EXPECT_EQ(made, 0);
    EXPECT_EQ(bare.quilloryTutorialHandler(), nullptr);
    EXPECT_EQ(willStarts, 0);
}

} // namespace
