/*
 * Sets up a desktop made of fakes, on a hand-driven clock, in which a tutorial can be played
 * without a real pointer or theme. make() builds the handler and joins it to a delegate that
 * writes down events, start() notes the time and sets the run going, and runToFinish() drives the
 * clock until that delegate has noted the finish. Scope objects put the fakes in place for the
 * life of the fixture, and tests change a fake's members to change the desktop under a run.
 */
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/Appearance.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "statusitem/MainScreen.h"
#include "statusitem/QuilloryTutorialDelegate.h"
#include "support/ManualClockFixture.h"
#include "tutorial/QuilloryTutorial.h"
#include "tutorial/QuilloryTutorialHandler.h"
#include "tutorial/TutorialPanelViewController.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace tutorialtest {

using platform::graphics::Point;
using platform::graphics::Rect;

// Writes down what the tutorial tells, with the moment.
class RecordingDelegate final : public quillory::QuilloryTutorialDelegate {
public:
    void tutorialWillStart() override { record(QStringLiteral("willStart")); }
    void tutorialDidStart() override { record(QStringLiteral("didStart")); }
    void tutorialDidFinish() override
    {
        record(QStringLiteral("didFinish"));
        finishedAt = platform::foundation::Clock::current().monotonic();
    }
    // The event gets " shown" added when the window is visible at that moment, so a list of events
    // also tells their order against the window. Without a window nothing is added.
    void record(const QString& what)
    {
        events << what + (window && window->isVisible() ? QStringLiteral(" shown") : QString());
    }
    QStringList events;
    platform::ui::Window* window = nullptr;
    std::optional<double> finishedAt;
};

// A handler over a 1920 × 1080 main screen with the status item at the top right, a
// fake pointer and the light theme.
class TutorialTest : public testsupport::ManualClockTest {
protected:
    static constexpr Rect kScreen{0, 0, 1920, 1080};
    static constexpr Rect kItem{1800, 1058, 21, 22};

    // Needed before tutorial() and panel(), which follow the handler without a check. A second
    // call destroys the earlier handler only after the new one is built, and points the delegate
    // at the new window.
    void make(Rect item = kItem)
    {
        handler = std::make_unique<quillory::QuilloryTutorialHandler>(item);
        handler->setTutorialDelegate(&delegate);
        delegate.window = handler->tutorialPanelWindow();
        willStart = platform::foundation::NotificationCenter::defaultCenter().addObserver(
            quillory::QuilloryTutorial::willStartNotification, nullptr,
            [this](const auto&) { delegate.record(QStringLiteral("notification")); });
    }
    quillory::QuilloryTutorial& tutorial() { return *handler->quilloryTutorial(); }
    quillory::TutorialPanelViewController& panel() { return *handler->tutorialPanelViewController(); }
    // Runs the clock in frames until the tutorial has finished, at most `limit` seconds.
    void runToFinish(double limit = 12)
    {
        // At most 720 frames with the default limit. Running out is no failure here, so a caller
        // has to check finishedAt itself.
        for (int i = 0; i < int(limit * 60) && !delegate.finishedAt; ++i)
            clock.advance(1.0 / 60);
    }
    double elapsed() const { return clock.monotonic() - started; }
    void start()
    {
        started = clock.monotonic();
        tutorial().startTutorial();
    }

    // The desktop's screens, as Qt would list them (y-down), the primary first.
    platform::ui::FakeScreenSource screens = [] {
        platform::ui::FakeScreenSource source;
        source.screens.push_back({QRect(0, 0, 1920, 1080), 1.0, QStringLiteral("primary")});
        return source;
    }();
    platform::ui::ScopedScreenSource screensScope{screens};
    platform::ui::FakePointer pointer;
    platform::ui::ScopedPointer pointerScope{pointer};
    std::optional<Rect> mainScreen = kScreen;
    quillory::MainScreen::ScopedSource screenScope{[this] { return mainScreen; }};
    platform::services::FixedAppearance appearance{false};
    platform::services::ScopedAppearance appearanceScope{appearance};
    RecordingDelegate delegate;
    platform::foundation::ObserverToken willStart;
    // Declared after the fakes and the delegate and so destroyed before them: a handler dropped in
    // the middle of a run still finds the pointer to show.
    std::unique_ptr<quillory::QuilloryTutorialHandler> handler;
    double started = 0;
};

} // namespace tutorialtest
