/*
 * Runs two arrow buttons that share one position and one repeat timer. A left press picks the
 * arrow, starts the timer and steps at once; later ticks step again while the pointer is over that
 * arrow. The hold ends by release or by loss of the pointer, and both report OnMouseUp. Step reads
 * its direction from FHeldButton, so that must be set before it is called.
 */
#include "Components/dialspin/UpDown.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

TUpDown::TUpDown(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  FRepeat.setSingleShot(false);
  connect(&FRepeat, &QTimer::timeout, this, [this] { Repeat(); });
}

// Must split the height as ArrowRect does, or clicks and drawing disagree: at height 25, rows 0 to
// 11 are the upper arrow and 12 to 24 the lower.
TUDBtnType TUpDown::ArrowAt(int y) const {
  return y < height() / 2 ? btNext : btPrev;
}

QRect TUpDown::ArrowRect(TUDBtnType button) const {
  const int upper = height() / 2;
  return button == btNext ? QRect(0, 0, width(), upper)
                          : QRect(0, upper, width(), height() - upper);
}

void TUpDown::Step() {
  // Widened, so that a large increment near an end of the range cannot overflow.
  const long long delta = FHeldButton == btNext ? FIncrement : -static_cast<long long>(FIncrement);
  // From 98 with increment 5 and maximum 100 this gives 100 and a click; the next step changes
  // nothing and stays silent. std::clamp requires FMin not to exceed FMax.
  const int next = static_cast<int>(std::clamp<long long>(FPosition + delta, FMin, FMax));
  if (next == FPosition) return;
  // Stored before OnClick, so the handler sees the new position and one it sets itself is kept.
  FPosition = next;
  if (OnClick) OnClick(this, FHeldButton);
}

void TUpDown::Click(TUDBtnType button) {
  // A click during a mouse hold would overwrite FHeldButton and turn the hold's direction.
  if (FHeld) return;
  FHeldButton = button;
  Step();
  if (OnMouseUp)
    OnMouseUp(this, mbLeft, ShiftStateOf(QGuiApplication::keyboardModifiers(), Qt::NoButton), 0, 0);
}

void TUpDown::Repeat() {
  // The first tick comes after RepeatDelay, later ones at the shorter interval: steps at about 0,
  // 400, 450 and 500 ms.
  FRepeat.setInterval(RepeatInterval);
  if (FHeld && FHeldOver) Step();
}

void TUpDown::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  FHeld = true;
  FHeldOver = true;
  FHeldButton = ArrowAt(event->position().toPoint().y());
  update();
  // Started before Step, so that if a click handler causes the hold to end, there is a running
  // timer to stop.
  FRepeat.start(RepeatDelay);
  Step();
}

void TUpDown::mouseMoveEvent(QMouseEvent* event) {
  if (!FHeld) return;
  const QPoint at = event->position().toPoint();
  const bool over = rect().contains(at) && ArrowAt(at.y()) == FHeldButton;
  if (over != FHeldOver) {
    // The timer runs on while the pointer is off the arrow, so stepping resumes on return without
    // the long first delay.
    FHeldOver = over;
    update();
  }
}

void TUpDown::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && FHeld) {
    FHeld = false;
    FRepeat.stop();
    update();
  }
  TMouseButton button;
  if (OnMouseUp && ToMouseButton(event->button(), button)) {
    const QPoint at = event->position().toPoint();
    OnMouseUp(this, button, ShiftStateOf(event->modifiers(), event->buttons()), at.x(), at.y());
  }
}

bool TUpDown::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (TakesThePointer(*event)) PointerTaken();
  return handled;
}

void TUpDown::PointerTaken() {
  if (!FHeld) return;
  // Cleared before the handler runs, so a further loss of the pointer cannot report a second
  // release.
  FHeld = false;
  FRepeat.stop();
  update();
  if (OnMouseUp)
    OnMouseUp(this, mbLeft,
              ShiftStateOf(QGuiApplication::keyboardModifiers(), QGuiApplication::mouseButtons()),
              0, 0);
}

void TUpDown::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (const TUDBtnType button : {btNext, btPrev}) {
    QStyleOption option;
    option.initFrom(this);
    option.rect = ArrowRect(button);
    const bool down = FHeld && FHeldOver && FHeldButton == button;
    option.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
    option.rect.adjust(2, 1, -2, -1);
    if (down) option.rect.translate(1, 1);
    style()->drawPrimitive(
        button == btNext ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &option,
        &painter, this);
  }
}
