#pragma once

#include <memory>

namespace platform::ui {

// A base for objects that hand out weak handles while owned by a unique_ptr: views,
// responders, tracking-area owners. The handle goes null as soon as the object starts
// to be destroyed (the most derived destructor calls `revokeWeakHandles()` first when
// it must be unreachable while it tears down).
class Weakable {
public:
    Weakable() : m_anchor(std::make_shared<Weakable*>(this)) {}
    Weakable(const Weakable&) : m_anchor(std::make_shared<Weakable*>(this)) {}
    Weakable& operator=(const Weakable&) { return *this; }
    virtual ~Weakable() { revokeWeakHandles(); }

    std::weak_ptr<Weakable*> weakAnchor() const { return m_anchor; }

protected:
    void revokeWeakHandles()
    {
        if (m_anchor)
            *m_anchor = nullptr;
    }

private:
    std::shared_ptr<Weakable*> m_anchor;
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
        m_anchor = target ? static_cast<const Weakable*>(target)->weakAnchor() : std::weak_ptr<Weakable*>();
    }
    T* get() const
    {
        const auto anchor = m_anchor.lock();
        return anchor && *anchor ? m_target : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* m_target = nullptr;
    std::weak_ptr<Weakable*> m_anchor;
};

} // namespace platform::ui
