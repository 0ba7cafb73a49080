// A pair of arrow buttons, one above the other, that report clicks while they move a position
// within a range. Holding an arrow repeats its click until the position reaches that end of
// the range. It never takes the keyboard focus.
#pragma once

#include <QTimer>
#include <QWidget>

#include "Components/dialspin/ControlTypes.h"

// btNext is the upper arrow (increase), btPrev the lower one (decrease).
enum TUDBtnType : std::uint8_t { btNext, btPrev };

using TUDClickEvent = std::function<void(QObject* Sender, TUDBtnType Button)>;

class TUpDown : public QWidget {
  Q_OBJECT
 public:
  explicit TUpDown(QWidget* parent);

  int Min() const { return FMin; }
  void SetMin(int value) { FMin = value; }
  int Max() const { return FMax; }
  void SetMax(int value) { FMax = value; }
  int Position() const { return FPosition; }
  void SetPosition(int value) { FPosition = value; }
  int Increment() const { return FIncrement; }
  void SetIncrement(int value) { FIncrement = value; }

  // A click on an arrow made other than with the mouse (a screen reader's press): one step and
  // the release that ends a click.
  void Click(TUDBtnType button);

  // Fired once per step of the position, with the arrow that made it.
  TUDClickEvent OnClick;
  TMouseEvent OnMouseUp;

  // The delays of the auto-repeat while an arrow is held, in milliseconds.
  static constexpr int RepeatDelay = 400;
  static constexpr int RepeatInterval = 50;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Ends a hold whose button release will never come, reporting it as released.
  void PointerTaken();
  TUDBtnType ArrowAt(int y) const;
  QRect ArrowRect(TUDBtnType button) const;
  void Step();
  void Repeat();

  int FMin = 0;
  int FMax = 100;
  int FPosition = 0;
  int FIncrement = 1;
  // The arrow held down with the left button, while the pointer stays over it.
  bool FHeld = false;
  bool FHeldOver = false;
  TUDBtnType FHeldButton = btNext;
  QTimer FRepeat;
};
