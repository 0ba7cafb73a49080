// Where the window opens and how large: its designed place and size, made just small enough and
// moved just enough to lie whole on the screen, the form scrolling inside where it must.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "app/FProfile.h"
#include "app/Guard.h"
#include "profile/FormLayout.h"

namespace {

profile::TScreenRect ScreenRect(const QRect& rect) {
  return {rect.left(), rect.top(), rect.width(), rect.height()};
}

}  // namespace

void TProfileForm::CreateClientArea() {
  const profile::TWindowLayout& layout = profile::WindowLayout();
  FClient = new QWidget;
  FClient->setObjectName(QStringLiteral("ClientArea"));
  FClient->setFixedSize(layout.ClientWidth, layout.ClientHeight);
  FClient->setBackgroundRole(QPalette::Button);
  FClient->setAutoFillBackground(true);
  FView = new QScrollArea(this);
  FView->setFrameShape(QFrame::NoFrame);
  // The view is no stop of the Tab key's round; the controls on it are.
  FView->setFocusPolicy(Qt::NoFocus);
  FView->setWidget(FClient);
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(FView);
  // Whatever takes the focus, by Tab, a shortcut or a message about its field, is scrolled into
  // view.
  app::Connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && FClient->isAncestorOf(now)) FView->ensureWidgetVisible(now, 8, 8);
  });
}

QScreen* TProfileForm::DesignedScreen() const {
  const profile::TWindowLayout& layout = profile::WindowLayout();
  QScreen* screen = QGuiApplication::screenAt(QPoint(layout.Left, layout.Top));
  return screen ? screen : QGuiApplication::primaryScreen();
}

QSize TProfileForm::FrameSize() const {
  // Before the window is shown its frame is unknown; a title bar and border of a usual size
  // stand in for it, and the real one is checked once the window is on the screen.
  const QSize frame = frameGeometry().size() - size();
  if (frame.width() > 0 || frame.height() > 0) return frame;
  return {8, 8 + style()->pixelMetric(QStyle::PM_TitleBarHeight) * 3 / 2};
}

void TProfileForm::FitToScreen(QScreen* screen) {
  const profile::TWindowLayout& layout = profile::WindowLayout();
  if (!screen) {
    setFixedSize(layout.ClientWidth, layout.ClientHeight);
    return;
  }
  const QSize frame = FrameSize();
  // The view lays its scroll bars out at the width they ask for.
  const int scrollBar = FView->verticalScrollBar()->sizeHint().width();
  const profile::TClientFit fit = profile::FitClient(ScreenRect(screen->availableGeometry()),
                                                     frame.width(), frame.height(), scrollBar);
  setFixedSize(fit.Width, fit.Height);
}

void TProfileForm::PlaceOnScreen() {
  // The designed place is in pixels at 96 dots per inch, which a large scale factor pushes off
  // the screen's bottom right; the window then moves just enough to be whole on the screen.
  const profile::TWindowLayout& layout = profile::WindowLayout();
  const QPoint designed(layout.Left, layout.Top);
  QScreen* screen = DesignedScreen();
  if (!screen) {
    move(designed);
    return;
  }
  const QSize outer = size() + FrameSize();
  const profile::TScreenPoint place =
      profile::FitOnScreen(ScreenRect(screen->availableGeometry()), outer.width(), outer.height(),
                           {designed.x(), designed.y()});
  move(place.X, place.Y);
}

void TProfileForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous())
    app::Later(this, [this] {
      QScreen* now = screen();
      if (!now) return;
      // With the real frame known, the size and the place are made good where the guess was
      // wrong.
      const QSize before = size();
      FitToScreen(now);
      if (size() != before || !now->availableGeometry().contains(frameGeometry())) PlaceOnScreen();
    });
}
