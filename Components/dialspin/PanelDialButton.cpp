#include "Components/dialspin/PanelDialButton.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>

namespace {

// Sets the pixels from `from` up to but not including `to`, as a pen does that moves to the
// first point and draws a line to the second. Pixels are filled as squares, so that the glyph
// keeps its shape when Qt scales it for a denser screen.
void LineExcludingEnd(QPainter& painter, QPoint from, QPoint to, const QColor& colour) {
  const int dx = std::abs(to.x() - from.x());
  const int dy = -std::abs(to.y() - from.y());
  const int sx = from.x() < to.x() ? 1 : -1;
  const int sy = from.y() < to.y() ? 1 : -1;
  int error = dx + dy;
  QPoint at = from;
  while (at != to) {
    painter.fillRect(QRect(at, QSize(1, 1)), colour);
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      at.rx() += sx;
    }
    if (doubled <= dx) {
      error += dx;
      at.ry() += sy;
    }
  }
}

struct Segment {
  QPoint from;
  QPoint to;
};

// The diamond's outline, released; pressed, it moves one pixel right and one down.
constexpr Segment kDiamond[] = {
    {{4, 6}, {7, 9}}, {{6, 8}, {3, 11}}, {{4, 10}, {1, 7}}, {{2, 8}, {5, 5}}};

}  // namespace

TDireDrawPanel::TDireDrawPanel(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  // Moves are reported with or without a button held, as the spin edit's handlers expect.
  setMouseTracking(true);
}

void TDireDrawPanel::SetBevelOuter(TBevelCut value) {
  if (value == FBevelOuter) return;
  FBevelOuter = value;
  update();
}

void TDireDrawPanel::SetPressed(bool value) {
  SetBevelOuter(value ? bvLowered : bvRaised);
  FLButtonDown = value;
}

void TDireDrawPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  painter.fillRect(rect(), colours.color(QPalette::Button));
  if (FBevelOuter == bvRaised || FBevelOuter == bvLowered) {
    const QColor light = colours.color(QPalette::Light);
    const QColor shadow = colours.color(QPalette::Dark);
    const bool raised = FBevelOuter == bvRaised;
    const int w = width();
    const int h = height();
    painter.fillRect(0, 0, w, 1, raised ? light : shadow);
    painter.fillRect(0, 0, 1, h, raised ? light : shadow);
    painter.fillRect(w - 1, 0, 1, h, raised ? shadow : light);
    painter.fillRect(0, h - 1, w, 1, raised ? shadow : light);
  }
  const QColor ink = colours.color(QPalette::WindowText);
  const QPoint shift = FBevelOuter == bvRaised ? QPoint(0, 0) : QPoint(1, 1);
  for (const Segment& segment : kDiamond)
    LineExcludingEnd(painter, segment.from + shift, segment.to + shift, ink);
}

void TDireDrawPanel::mousePressEvent(QMouseEvent* event) {
  event->accept();
  FLastPos = event->position().toPoint();
  if (event->button() == Qt::LeftButton) FLButtonDown = true;
  TMouseButton button;
  if (OnMouseDown && ToMouseButton(event->button(), button))
    OnMouseDown(this, button, ShiftStateOf(event->modifiers(), event->buttons()), FLastPos.x(),
                FLastPos.y());
}

void TDireDrawPanel::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  FLastPos = event->position().toPoint();
  if (OnMouseMove)
    OnMouseMove(this, ShiftStateOf(event->modifiers(), event->buttons()), FLastPos.x(),
                FLastPos.y());
}

void TDireDrawPanel::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  FLastPos = event->position().toPoint();
  if (event->button() == Qt::LeftButton) FLButtonDown = false;
  TMouseButton button;
  if (OnMouseUp && ToMouseButton(event->button(), button))
    OnMouseUp(this, button, ShiftStateOf(event->modifiers(), event->buttons()), FLastPos.x(),
              FLastPos.y());
}

void TDireDrawPanel::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (OnMouseLeave) OnMouseLeave(this);
}

bool TDireDrawPanel::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (TakesThePointer(*event)) PointerTaken();
  return handled;
}

void TDireDrawPanel::PointerTaken() {
  if (!FLButtonDown) return;
  FLButtonDown = false;
  if (OnMouseUp)
    OnMouseUp(this, mbLeft,
              ShiftStateOf(QGuiApplication::keyboardModifiers(), QGuiApplication::mouseButtons()),
              FLastPos.x(), FLastPos.y());
}
