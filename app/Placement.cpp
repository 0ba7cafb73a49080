// Where the window opens: its designed place, moved just enough to lie whole on the screen.
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

#include "app/FProfile.h"
#include "profile/FormLayout.h"

void TProfileForm::PlaceOnScreen() {
  // The designed place is in pixels at 96 dots per inch, which a large scale factor pushes off
  // the screen's bottom right; the window then moves just enough to be whole on the screen.
  const profile::TWindowLayout& layout = profile::WindowLayout();
  const QPoint designed(layout.Left, layout.Top);
  QScreen* screen = QGuiApplication::screenAt(designed);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) {
    move(designed);
    return;
  }
  // Before the window is shown its frame is unknown; a title bar and border of a usual size
  // stand in for it, and the real one is checked once the window is on the screen.
  QSize outer = frameGeometry().size();
  if (outer == size())
    outer += QSize(8, 8 + style()->pixelMetric(QStyle::PM_TitleBarHeight) * 3 / 2);
  const QRect available = screen->availableGeometry();
  const profile::TScreenPoint place = profile::FitOnScreen(
      {available.left(), available.top(), available.width(), available.height()}, outer.width(),
      outer.height(), {designed.x(), designed.y()});
  move(place.X, place.Y);
}

void TProfileForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous())
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (QScreen* now = screen(); now && !now->availableGeometry().contains(frameGeometry()))
            PlaceOnScreen();
        },
        Qt::QueuedConnection);
}
