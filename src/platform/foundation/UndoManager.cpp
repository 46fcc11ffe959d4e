/*
 * Keeps steps of actions on an undo and a redo stack and replays the newest step of one while
 * collecting its counterpart on the other. New actions gather in an open group until the end of
 * the turn, endGrouping(), undo() or redo() closes it. The state decides where a registration
 * goes, and undo() or redo() called during a replay does nothing.
 */
#include "platform/foundation/UndoManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"

namespace platform::foundation {

const QString UndoManager::didUndoChangeNotification = QStringLiteral("UndoManagerDidUndoChangeNotification");
const QString UndoManager::didRedoChangeNotification = QStringLiteral("UndoManagerDidRedoChangeNotification");

UndoManager::UndoManager() = default;

UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(Action action)
{
    if (!action || m_disabled > 0)
        return;
    if (m_state == State::Undoing) {
        // One undo step gives one redo step, whatever it registers.
        if (m_redo.empty())
            m_redo.emplace_back();
        m_redo.back().push_back(std::move(action));
        return;
    }
    if (m_state == State::Redoing) {
        m_undo.back().push_back(std::move(action));
        return;
    }
    m_redo.clear();
    if (!m_groupOpen) {
        m_groupOpen = true;
        // Each group gets a token of its own. If the group is closed early and another opens in
        // the same turn, the first closer finds its token expired and leaves the new group alone.
        m_turn = std::make_shared<int>(0);
        std::weak_ptr<int> turn = m_turn;
        Clock::current().post(guarded(this, [this, turn] {
            if (!turn.expired())
                endGrouping();
        }));
    }
    m_open.push_back(std::move(action));
}

void UndoManager::endGrouping()
{
    if (!m_groupOpen)
        return;
    m_groupOpen = false;
    m_turn.reset();
    if (!m_open.empty())
        m_undo.push_back(std::move(m_open));
    m_open.clear();
}

bool UndoManager::canUndo() const
{
    // An open group counts too, because undo() closes it into a step before it looks at the stack.
    return !m_undo.empty() || !m_open.empty();
}

bool UndoManager::canRedo() const
{
    return !m_redo.empty();
}

// Undoing a step registered as a, b runs b and then a. If they register b2 and a2, these form one
// redo step, which redo() runs as a2, b2.
void UndoManager::runStep(std::vector<Group>& from, std::vector<Group>& to, State state)
{
    // The step leaves its stack before it runs, so changes to the stacks do not disturb the group
    // being walked.
    Group group = std::move(from.back());
    from.pop_back();
    to.emplace_back();
    m_state = state;
    // Newest first, as they were registered on top of each other.
    for (auto it = group.rbegin(); it != group.rend(); ++it)
        (*it)();
    m_state = State::Idle;
    // Actions that registered nothing leave no empty step behind.
    if (to.back().empty())
        to.pop_back();
}

void UndoManager::undo()
{
    if (m_state != State::Idle)
        return;
    endGrouping();
    if (m_undo.empty())
        return;
    const WeakRef<UndoManager> alive(this);
    runStep(m_undo, m_redo, State::Undoing);
    if (alive)
        NotificationCenter::defaultCenter().post(didUndoChangeNotification, this);
}

void UndoManager::redo()
{
    if (m_state != State::Idle)
        return;
    endGrouping();
    if (m_redo.empty())
        return;
    const WeakRef<UndoManager> alive(this);
    runStep(m_redo, m_undo, State::Redoing);
    if (alive)
        NotificationCenter::defaultCenter().post(didRedoChangeNotification, this);
}

void UndoManager::removeAllActions()
{
    m_undo.clear();
    m_redo.clear();
    m_open.clear();
    m_groupOpen = false;
    // Dropping the token turns a closer that is still queued into a no-op.
    m_turn.reset();
}

void UndoManager::disableUndoRegistration()
{
    ++m_disabled;
}

void UndoManager::enableUndoRegistration()
{
    // A surplus enable is ignored, so the count cannot go below zero and the next disable still
    // takes effect.
    if (m_disabled > 0)
        --m_disabled;
}

} // namespace platform::foundation
