#pragma once

#include "platform/graphics/Geometry.h"

#include <QString>

#include <cstdint>

namespace platform::ui {

class Window;
class TrackingArea;

// Modifier keys. Alt is Option and Ctrl is Command, so the documented shortcuts
// (Command-Z) are Ctrl-Z here; the Super (Meta) key is Control.
enum class Modifier : std::uint32_t {
    Shift = 1u << 0,
    Control = 1u << 1,
    Option = 1u << 2,
    Command = 1u << 3,
    CapsLock = 1u << 4,
};

class ModifierFlags {
public:
    constexpr ModifierFlags() = default;
    constexpr ModifierFlags(Modifier m) : m_bits(static_cast<std::uint32_t>(m)) {}
    static constexpr ModifierFlags fromBits(std::uint32_t bits)
    {
        ModifierFlags f;
        f.m_bits = bits;
        return f;
    }
    constexpr std::uint32_t bits() const { return m_bits; }
    constexpr bool has(Modifier m) const { return (m_bits & static_cast<std::uint32_t>(m)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr ModifierFlags operator|(ModifierFlags o) const { return fromBits(m_bits | o.m_bits); }
    constexpr ModifierFlags& operator|=(ModifierFlags o)
    {
        m_bits |= o.m_bits;
        return *this;
    }
    constexpr bool operator==(const ModifierFlags&) const = default;

    // From Qt's modifier bits (Qt::KeyboardModifiers as an integer).
    static ModifierFlags fromQt(int qtModifiers);

private:
    std::uint32_t m_bits = 0;
};

constexpr ModifierFlags operator|(Modifier a, Modifier b) { return ModifierFlags(a) | ModifierFlags(b); }

// A mouse event. The default value is the blank event (type None) that callers use
// where the documents pass "no event".
struct MouseEvent {
    enum class Type {
        None,
        LeftMouseDown,
        LeftMouseDragged,
        LeftMouseUp,
        RightMouseDown,
        RightMouseUp,
        MouseMoved,
        MouseEntered,
        MouseExited,
    };

    Type type = Type::None;
    // In the window's y-up coordinates (origin at the content's lower left).
    graphics::Point locationInWindow;
    // In y-up screen coordinates, when known.
    graphics::Point locationOnScreen;
    ModifierFlags modifiers;
    int clickCount = 0;
    // 0 left, 1 right, 2 middle.
    int buttonNumber = 0;
    // Monotonic seconds of the clock.
    double timestamp = 0;
    Window* window = nullptr;
    // For entered, exited and moved events sent by a tracking area.
    TrackingArea* trackingArea = nullptr;

    bool isBlank() const { return type == Type::None; }
};

// A turn of the wheel or a swipe on the touchpad. The deltas are y-up: a positive y
// scrolls towards the top of the content (the wheel turned away from the user). With
// precise deltas (a touchpad, a smooth wheel) they are points, otherwise lines.
struct ScrollWheelEvent {
    // In the window's y-up coordinates.
    graphics::Point locationInWindow;
    double scrollingDeltaX = 0;
    double scrollingDeltaY = 0;
    bool hasPreciseScrollingDeltas = false;
    ModifierFlags modifiers;
    double timestamp = 0;
    Window* window = nullptr;
};

// The key's identity, independent of the keyboard layout's characters. Shortcuts are
// matched on this and the modifiers, never on typed characters.
enum class Key {
    Unknown,
    Escape,
    Return,
    Enter,
    Tab,
    Backtab,
    Space,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Comma,
    Period,
    Minus,
    Equal,
    Slash,
    ModifierKey,
};

struct KeyEvent {
    enum class Type { None, KeyDown, KeyUp, FlagsChanged };

    Type type = Type::None;
    Key key = Key::Unknown;
    // The typed text (empty for most control keys).
    QString characters;
    // The text ignoring modifiers other than Shift.
    QString charactersIgnoringModifiers;
    ModifierFlags modifiers;
    bool isRepeat = false;
    double timestamp = 0;
    Window* window = nullptr;

    // The documents' hardware key codes for the keys they name (Escape = 53); -1 otherwise.
    int keyCode() const;
    // A shortcut: the key's identity, with Shift and Command (Ctrl) exactly as asked;
    // other modifiers held beside them change nothing.
    bool matches(Key k, ModifierFlags m) const
    {
        constexpr std::uint32_t significant =
            static_cast<std::uint32_t>(Modifier::Shift) | static_cast<std::uint32_t>(Modifier::Command);
        return key == k && (modifiers.bits() & significant) == (m.bits() & significant);
    }

    // From Qt's key code (Qt::Key as an integer).
    static Key keyFromQt(int qtKey);
};

// What an input method hands over: a commit replaces the marked (pre-edit) text or the
// selection; the pre-edit text is shown marked until committed.
struct InputMethodEvent {
    QString commitString;
    QString preeditString;
    int preeditCursor = 0;
    // Relative to the cursor, in UTF-16 units: text to replace before committing.
    int replacementStart = 0;
    int replacementLength = 0;
};

} // namespace platform::ui
