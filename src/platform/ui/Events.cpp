/*
 * Translates Qt's modifier bits and key codes into the toolkit's own flags and Key values, and a
 * Key into the numeric code the documents use. The functions keep no state, and input they do not
 * know gives a defined result instead of an error.
 */
#include "platform/ui/Events.h"

#include <Qt>

namespace platform::ui {

ModifierFlags ModifierFlags::fromQt(int qtModifiers)
{
    // Starts empty and adds one flag per known bit; other Qt bits, such as the keypad's, are
    // dropped. Ctrl+Shift gives Command and Shift.
    ModifierFlags flags;
    if (qtModifiers & Qt::ShiftModifier)
        flags |= Modifier::Shift;
    if (qtModifiers & Qt::ControlModifier)
        flags |= Modifier::Command;
    if (qtModifiers & Qt::AltModifier)
        flags |= Modifier::Option;
    if (qtModifiers & Qt::MetaModifier)
        flags |= Modifier::Control;
    return flags;
}

int KeyEvent::keyCode() const
{
    // The documents' virtual key codes for the keys they test.
    switch (key) {
    case Key::Escape: return 53;
    case Key::Return: return 36;
    case Key::Enter: return 76;
    case Key::Tab: return 48;
    case Key::Space: return 49;
    case Key::Backspace: return 51;
    case Key::Delete: return 117;
    case Key::Left: return 123;
    case Key::Right: return 124;
    case Key::Down: return 125;
    case Key::Up: return 126;
    case Key::Z: return 6;
    case Key::Comma: return 43;
    // Covers keys that Key does tell apart, such as Backtab or Home, so -1 does not mean the key
    // is Unknown.
    default: return -1;
    }
}

Key KeyEvent::keyFromQt(int qtKey)
{
    // Works by offset, so A to Z and Digit0 to Digit9 must stay unbroken and in order in Key:
    // Qt::Key_C is 2 past Key_A and lands on Key::C.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (qtKey - Qt::Key_0));
    switch (qtKey) {
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_Return: return Key::Return;
    case Qt::Key_Enter: return Key::Enter;
    case Qt::Key_Tab: return Key::Tab;
    case Qt::Key_Backtab: return Key::Backtab;
    case Qt::Key_Space: return Key::Space;
    case Qt::Key_Backspace: return Key::Backspace;
    case Qt::Key_Delete: return Key::Delete;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_Home: return Key::Home;
    case Qt::Key_End: return Key::End;
    case Qt::Key_PageUp: return Key::PageUp;
    case Qt::Key_PageDown: return Key::PageDown;
    case Qt::Key_Comma: return Key::Comma;
    case Qt::Key_Period: return Key::Period;
    case Qt::Key_Minus: return Key::Minus;
    case Qt::Key_Equal: return Key::Equal;
    case Qt::Key_Slash: return Key::Slash;
    // Which modifier was pressed is not kept in the key; the event's modifiers have to tell.
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
        return Key::ModifierKey;
    default: return Key::Unknown;
    }
}

} // namespace platform::ui
