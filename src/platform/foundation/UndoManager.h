#pragma once

#include "platform/foundation/Weak.h"
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform::foundation {

// Registration-based undo. Actions registered during one turn of the run loop form
// one step: the first registration opens a group and the end of the turn closes it
// (an undo or redo closes an open group first). Actions registered while undoing
// become the redo step, and while redoing the next undo step. A new registration
// outside undo and redo clears the redo stack.
class UndoManager : public Weakable {
public:
    using Action = std::function<void()>;

    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Posted (object: the manager) after an undo or a redo step has run.
    static const QString didUndoChangeNotification;
    static const QString didRedoChangeNotification;

    void registerUndo(Action action);

    bool canUndo() const;
    bool canRedo() const;
    bool isUndoing() const { return m_state == State::Undoing; }
    bool isRedoing() const { return m_state == State::Redoing; }

    void undo();
    void redo();

    // Closes the group that is open now, so the next registration starts a new step.
    void endGrouping();
    void removeAllActions();

    // While disabled, registrations are dropped. Nests.
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disabled == 0; }

    std::size_t undoCount() const { return m_undo.size(); }
    std::size_t redoCount() const { return m_redo.size(); }

private:
    enum class State { Idle, Undoing, Redoing };
    using Group = std::vector<Action>;

    void runStep(std::vector<Group>& from, std::vector<Group>& to, State state);

    std::vector<Group> m_undo;
    std::vector<Group> m_redo;
    Group m_open;
    bool m_groupOpen = false;
    std::shared_ptr<int> m_turn; // the end-of-turn closer checks this is still the same group
    State m_state = State::Idle;
    int m_disabled = 0;
};

} // namespace platform::foundation
