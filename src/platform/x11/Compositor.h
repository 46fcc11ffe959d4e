#pragma once
#include <memory>

namespace platform::x11 {

// Whether a compositing manager runs, so that per-pixel translucent windows show
// what lies beneath them. Ask again for each use: compositors come and go.
class Compositor {
public:
    virtual ~Compositor() = default;
    virtual bool isActive() const = 0;
};

// The X display's compositor (owner of `_NET_WM_CM_S<n>`), or one that is never
// active when the program does not run on X11.
std::unique_ptr<Compositor> makeCompositor();

class FakeCompositor final : public Compositor {
public:
    bool isActive() const override { return active; }
    bool active = false;
};

} // namespace platform::x11
