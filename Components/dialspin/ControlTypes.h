// Input types shared by the spin edit and its two child controls: the shift state that comes
// with key and mouse events, the mouse buttons, and the event signatures.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include <Qt>

class QEvent;
class QObject;
class QInputEvent;

enum TShiftStateElement : std::uint8_t {
  ssShift,
  ssAlt,
  ssCtrl,
  ssLeft,
  ssRight,
  ssMiddle,
  ssDouble
};

// A set of TShiftStateElement.
class TShiftState {
 public:
  constexpr TShiftState() = default;
  constexpr TShiftState(std::initializer_list<TShiftStateElement> elements) {
    for (const TShiftStateElement element : elements) Include(element);
  }
  constexpr bool Contains(TShiftStateElement element) const { return (FBits >> element) & 1u; }
  constexpr TShiftState& Include(TShiftStateElement element) {
    FBits |= 1u << element;
    return *this;
  }
  constexpr bool operator==(const TShiftState&) const = default;

 private:
  unsigned FBits = 0;
};

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TMouseEvent =
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)>;
// Key is the Qt key code; setting it to 0 keeps the key from the control.
using TKeyEvent = std::function<void(QObject* Sender, int& Key, TShiftState Shift)>;
// Key is the typed byte; setting it to 0 drops the character, another value types that one.
using TKeyPressEvent = std::function<void(QObject* Sender, char& Key)>;

// The shift state that an input event carries: its modifier keys and the mouse buttons it
// reports as held (Alt included, unlike the live state of CurrentShiftState).
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

// The mouse button of a press or release, or nothing for the buttons the controls do not know.
bool ToMouseButton(Qt::MouseButton button, TMouseButton& result);

// Whether event takes the pointer from a control that holds a button down. Qt keeps no capture
// across these and sends no release for the button that was down, so the control ends the hold
// itself.
bool TakesThePointer(const QEvent& event);
