/*
 * Checks how an undo manager groups changes into steps and moves them between its undo and redo
 * stacks. The fixture's setter registers its own inverse, so undoing a step runs the setter again
 * and thereby records the redo. A turn of the main queue, driven by clock.runPosted(), closes the
 * step that is open.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "support/ManualClockFixture.h"

#include <QStringList>

using namespace platform::foundation;

namespace {

class Undo : public testsupport::ManualClockTest {
protected:
    // A value whose every change registers its inverse, as a context does.
    void set(int next)
    {
        const int old = value;
        value = next;
        // For a change from 0 to 1 this registers set(0). When undo runs that, old is 1, so set(1)
        // is registered in turn and becomes the redo.
        undo.registerUndo([this, old] { set(old); });
    }

    UndoManager undo;
    int value = 0;
};

TEST_F(Undo, ChangesOfOneTurnAreOneStep)
{
    set(1);
    set(2);
    // Ends the first turn: 0 to 1 to 2 is one step, and the change to 3 below becomes a second.
    clock.runPosted();
    set(3);
    clock.runPosted();

    undo.undo();
    EXPECT_EQ(value, 2);
    undo.undo();
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(value, 2);
    undo.redo();
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(Undo, UndoWithinTheTurnClosesTheOpenStepFirst)
{
    set(1);
    clock.runPosted();
    set(2);
    undo.undo(); // no turn ended: the open step is closed and undone
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(undo.canUndo());
    EXPECT_TRUE(undo.canRedo());
}

TEST_F(Undo, ANewChangeDropsTheRedoStepsButRedoKeepsTheUndoStack)
{
    set(1);
    clock.runPosted();
    set(2);
    clock.runPosted();
    undo.undo();
    undo.redo();
    EXPECT_EQ(undo.undoCount(), 2u);
    // Leaves value at 1 with one redo step. The change to 5 discards that step, and undoing it
    // leads back to 1.
    undo.undo();
    set(5);
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(value, 1);
}

TEST_F(Undo, PostsDidUndoAndDidRedoAfterTheStepRan)
{
    QStringList seen;
    auto a = NotificationCenter::defaultCenter().addObserver(UndoManager::didUndoChangeNotification, &undo,
                                                             [&](const auto&) { seen << QString("undo %1").arg(value); });
    auto b = NotificationCenter::defaultCenter().addObserver(UndoManager::didRedoChangeNotification, &undo,
                                                             [&](const auto&) { seen << QString("redo %1").arg(value); });
    undo.undo(); // nothing to undo: no notification
    set(4);
    undo.undo();
    undo.redo();
    // The handlers read value when called, so 0 and 4 show that the step had run before its
    // notification was posted.
    EXPECT_EQ(seen, (QStringList{"undo 0", "redo 4"}));
}

TEST_F(Undo, DisabledRegistrationRecordsNothing)
{
    undo.disableUndoRegistration();
    set(1);
    undo.enableUndoRegistration();
    EXPECT_FALSE(undo.canUndo());
    set(2);
    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
    clock.runPosted(); // the end of that turn closes nothing stale
    set(3);
    undo.undo();
    // The change to 2 was forgotten but value kept it, so undoing the change to 3 stops at 2.
    EXPECT_EQ(value, 2);
}

} // namespace
