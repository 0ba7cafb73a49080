// The dial button: a narrow raised or pressed button with a diamond glyph, on which the spin
// edit runs its vertical drag. It knows only its pressed state and how to paint itself; the
// spin edit supplies everything it does with the mouse through its mouse events.
#pragma once

#include <QPoint>
#include <QWidget>

#include "Components/dialspin/ControlTypes.h"

enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

class TDireDrawPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TDireDrawPanel(QWidget* parent);

  // The outer bevel alone decides the pressed state and the glyph's place.
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut value);
  bool IsPressed() const { return FBevelOuter == bvLowered; }
  // Also sets or clears the left-button-down flag, so that a drag that loses the pointer
  // still ends with a left-button release.
  void SetPressed(bool value);

  // Set while the left button went down here and has not been released here; when the
  // pointer is taken away while it is set, the panel reports a left-button release.
  bool LButtonDown() const { return FLButtonDown; }
  void SetLButtonDown(bool value) { FLButtonDown = value; }

  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnMouseLeave;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void PointerTaken();

  TBevelCut FBevelOuter = bvRaised;
  bool FLButtonDown = false;
  QPoint FLastPos;
};
