#pragma once

#include <functional>
#include <memory>

namespace platform::layers {

// Groups layer changes. There are no implicit animations, so "disable actions" changes
// nothing; the completion runs (on a later turn of the main loop) once every
// presentation-only animation added inside the transaction has ended or been removed,
// or at once after commit when there was none.
class Transaction {
public:
    static void begin();
    static void commit();
    static void setDisableActions(bool disable);
    static bool disableActions();
    // The completion of the innermost open transaction.
    static void setCompletion(std::function<void()> completion);
    static bool isOpen();

    // begin() now, commit() when destroyed.
    class Scope {
    public:
        Scope() { Transaction::begin(); }
        ~Scope() { Transaction::commit(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Engine hooks: an animation added / ended inside the innermost open transaction.
    struct Token;
    static std::shared_ptr<Token> enlist();
};

} // namespace platform::layers
