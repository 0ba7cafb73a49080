/*
 * Translates Qt's input flags, buttons and event types into the spin edit's own terms by fixed
 * mappings, with no state kept between calls.
 */
#include "Components/dialspin/ControlTypes.h"

#include <QEvent>

// Leaves ssDouble out; CurrentShiftState adds it itself when left and right are both held.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState state;
  if (modifiers & Qt::ShiftModifier) state.Include(ssShift);
  if (modifiers & Qt::AltModifier) state.Include(ssAlt);
  if (modifiers & Qt::ControlModifier) state.Include(ssCtrl);
  if (buttons & Qt::LeftButton) state.Include(ssLeft);
  if (buttons & Qt::RightButton) state.Include(ssRight);
  if (buttons & Qt::MiddleButton) state.Include(ssMiddle);
  return state;
}

// On false, result is left as it was, so test the return value before reading it.
bool ToMouseButton(Qt::MouseButton button, TMouseButton& result) {
  switch (button) {
    case Qt::LeftButton:
      result = mbLeft;
      return true;
    case Qt::RightButton:
      result = mbRight;
      return true;
    case Qt::MiddleButton:
      result = mbMiddle;
      return true;
    default:
      return false;
  }
}

bool TakesThePointer(const QEvent& event) {
  switch (event.type()) {
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
    case QEvent::UngrabMouse:
    case QEvent::EnabledChange:
      return true;
    default:
      return false;
  }
}
