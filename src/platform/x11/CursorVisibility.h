#pragma once
#include <memory>

namespace platform::x11 {

// Hides the pointer over the whole screen, balanced: n hides need n shows, an extra
// show does nothing. The server shows it again by itself if we die.
class CursorVisibility {
public:
    virtual ~CursorVisibility() = default;
    void hide();
    void show();
    int hideCount() const { return m_hides; }

protected:
    virtual void hideNow() = 0;
    virtual void showNow() = 0;

private:
    int m_hides = 0;
};

// XFixes on the root window; does nothing off X11.
std::unique_ptr<CursorVisibility> makeCursorVisibility();

class FakeCursorVisibility final : public CursorVisibility {
public:
    bool hidden = false;
    int serverCalls = 0;

protected:
    void hideNow() override { hidden = true; ++serverCalls; }
    void showNow() override { hidden = false; ++serverCalls; }
};

} // namespace platform::x11
