#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace platform::foundation {

// A base for objects that hand out weak handles while owned by a unique_ptr: views,
// responders, controllers, stores, anything a later callback may find gone. The handle
// goes null as soon as the object starts to be destroyed (the most derived destructor
// calls `revokeWeakHandles()` first when it must be unreachable while it tears down).
// Reading a handle is safe from any thread; using its target is the target's business.
class Weakable {
public:
    Weakable() : m_anchor(std::make_shared<Anchor>(this)) {}
    Weakable(const Weakable&) : m_anchor(std::make_shared<Anchor>(this)) {}
    Weakable& operator=(const Weakable&) { return *this; }
    virtual ~Weakable() { revokeWeakHandles(); }

    using Anchor = std::atomic<Weakable*>;
    std::weak_ptr<Anchor> weakAnchor() const { return m_anchor; }

protected:
    void revokeWeakHandles()
    {
        if (m_anchor)
            m_anchor->store(nullptr);
    }

private:
    std::shared_ptr<Anchor> m_anchor;
};

// A non-owning handle that reads null once its target is gone.
template <typename T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* target) { reset(target); }
    WeakRef& operator=(T* target)
    {
        reset(target);
        return *this;
    }

    void reset(T* target = nullptr)
    {
        m_target = target;
        m_anchor = target ? static_cast<const Weakable*>(target)->weakAnchor() : std::weak_ptr<Weakable::Anchor>();
    }
    T* get() const
    {
        const auto anchor = m_anchor.lock();
        return anchor && anchor->load() ? m_target : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* m_target = nullptr;
    std::weak_ptr<Weakable::Anchor> m_anchor;
};

// `fn` as a callback that does nothing once `owner` is gone (or is being destroyed):
// what a timer, a queued call or an observer holds instead of a raw `this`.
template <typename T, typename F>
auto guarded(T* owner, F fn)
{
    return [owner = WeakRef<T>(owner), fn = std::move(fn)](auto&&... args) {
        if (owner)
            fn(std::forward<decltype(args)>(args)...);
    };
}

} // namespace platform::foundation
