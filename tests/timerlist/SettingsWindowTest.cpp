/*
 * Opens, replaces and closes the settings window through MenuActions and checks when the window
 * object really goes. Closing clears settingsWindowController() at once, but the window lives on
 * until the manual clock is advanced, so the tests check the pointer first and the list of windows
 * after clock.advance.
 */
#include "timerlist/MenuActions.h"

#include "model/StoreNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "settings/QLRSettingsWindowController.h"
#include "support/ManualClockFixture.h"
#include "support/RecordingWorkspace.h"
#include "support/ScriptedAlerts.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillory;
using platform::ui::Window;

namespace {

// Compares addresses only and never reads through the pointer, so it may be asked about a window
// that has already been destroyed.
bool exists(Window* window)
{
    const auto all = Window::allWindows();
    return std::find(all.begin(), all.end(), window) != all.end();
}

using SettingsWindowTest = testsupport::ManualClockTest;

} // namespace

TEST_F(SettingsWindowTest, EveryOpeningMakesANewControllerAndClosingLetsItGo)
{
    MenuActions actions;
    actions.aboutQuillory(nullptr);
    QLRSettingsWindowController* first = actions.settingsWindowController();
    ASSERT_NE(first, nullptr);
    Window* firstWindow = first->window();
    EXPECT_TRUE(firstWindow->isVisible());
    EXPECT_TRUE(firstWindow->isKeyWindow());
    EXPECT_EQ(firstWindow->identifier(), QStringLiteral("Preferences Window"));

    actions.aboutQuillory(nullptr);
    QLRSettingsWindowController* second = actions.settingsWindowController();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(firstWindow->isVisible()) << "the first window closed";
    EXPECT_TRUE(second->window()->isVisible());
    EXPECT_TRUE(exists(firstWindow)) << "the old controller goes on the next turn";
    // The release waits for this step. Until then firstWindow still points to a live object, which
    // is why isVisible() could be asked of it above.
    clock.advance(0.1);
    EXPECT_FALSE(exists(firstWindow));

    Window* secondWindow = second->window();
    secondWindow->close();
    EXPECT_EQ(actions.settingsWindowController(), nullptr);
    clock.advance(0.1);
    EXPECT_FALSE(exists(secondWindow));

    // Another window closing leaves the field alone.
    actions.showSettingsWindow();
    ASSERT_NE(actions.settingsWindowController(), nullptr);
    Window other(platform::graphics::Rect(0, 0, 50, 50), platform::ui::WindowStyle::titled | platform::ui::WindowStyle::closable);
    other.close();
    EXPECT_NE(actions.settingsWindowController(), nullptr);
}

// The refusal's alert runs inside the view's handler: a window closed meanwhile frees
// its controller only once that handler has returned.
TEST_F(SettingsWindowTest, AWindowClosedDuringTheRefusalAlertGoesAfterTheHandler)
{
    testsupport::RecordingWorkspace workspace;
    quillory::test::ScriptedAlerts alerts;
    MenuActions actions;
    actions.showSettingsWindow();
    Window* window = actions.settingsWindowController()->window();
    bool keptDuringAlert = false;
    // Runs while the alert is up, inside the post below. The result is kept in a flag because the
    // window is gone by the end of the test.
    alerts.choose(QStringLiteral("Cancel"), [&] {
        window->close();
        EXPECT_EQ(actions.settingsWindowController(), nullptr);
        clock.advance(0.1);
        keptDuringAlert = exists(window);
    });
    platform::foundation::NotificationCenter::defaultCenter().post(StoreNotifications::remindersUnsuccessful);
    EXPECT_EQ(alerts.shown().size(), 1u);
    EXPECT_TRUE(keptDuringAlert);
    // The handler has returned, yet the window still waits for one more turn of the clock.
    EXPECT_TRUE(exists(window));
    clock.advance(0.1);
    EXPECT_FALSE(exists(window));
}
