// The window at twice the scale on a screen too small for its layout: it lies on the screen, the
// form scrolls inside it, and every control can be brought into view and used.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include "Components/dialspin/DialSpinEdit.h"
#include "WindowHarness.h"
#include "profile/FormLayout.h"

namespace {

class SmallScreen : public WindowHarness {
 protected:
  void SetUp() override {
    WindowHarness::SetUp();
    // On a screen where the window fits, these tests would prove nothing.
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(screen.height(), profile::WindowLayout().ClientHeight) << "the screen is large";
    form = NewForm();
    // The window's size and place are made good once its real frame is known.
    QCoreApplication::processEvents();
    view = ProfileFormAccess::View(*form);
    client = ProfileFormAccess::Client(*form);
  }

  // The part of the client area the view shows, in the client area's coordinates.
  QRect Shown() const {
    return QRect(client->mapFrom(view->viewport(), QPoint(0, 0)), view->viewport()->size());
  }
  bool Whole(QWidget* control) const {
    return Shown().contains(QRect(control->mapTo(client, QPoint(0, 0)), control->size()));
  }
  // Turns the wheel by one notch over a point of the window, as the platform delivers it.
  void Wheel(QWidget* over, QPoint at, int angle) {
    const QPointF local = over->mapTo(form.get(), at);
    QWheelEvent event(local, form->mapToGlobal(local), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // As from the platform (sendEvent would make it synthetic), so that a widget that takes no
    // wheel passes it on to its parent.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(form->windowHandle(), &event);
  }
  // A left click where the button is seen in the window, as the pointer would give it.
  void ClickWhereSeen(QPushButton* button) {
    const QPoint at = button->mapTo(form.get(), button->rect().center());
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, at);
  }

  QRect screen;
  std::unique_ptr<TProfileForm> form;
  QScrollArea* view = nullptr;
  QWidget* client = nullptr;
};

TEST_F(SmallScreen, TheWindowLiesOnTheScreenAndTheLayoutStaysAsLaidOut) {
  EXPECT_TRUE(screen.contains(form->frameGeometry()))
      << form->frameGeometry().x() << "," << form->frameGeometry().y() << " "
      << form->frameGeometry().width() << "x" << form->frameGeometry().height();
  const profile::TWindowLayout& layout = profile::WindowLayout();
  EXPECT_EQ(client->size(), QSize(layout.ClientWidth, layout.ClientHeight));
  EXPECT_EQ(form->DSE1->pos(), QPoint(104, 100));
  EXPECT_EQ(form->Button3->pos(), QPoint(340, 388));
  // Scrolled up and down only: the whole width is seen.
  EXPECT_TRUE(view->verticalScrollBar()->isVisible());
  EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
  EXPECT_EQ(Shown().width(), layout.ClientWidth);
  // Still not resizable by dragging its border.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
}

TEST_F(SmallScreen, EveryControlIsSeenWholeAtTheTopOrTheBottom) {
  QScrollBar* bar = view->verticalScrollBar();
  for (const profile::TControlLayout& control : profile::FormLayout()) {
    const std::string_view name = profile::ControlName(control.Id);
    auto* widget =
        form->findChild<QWidget*>(QString::fromUtf8(name.data(), qsizetype(name.size())));
    ASSERT_NE(widget, nullptr) << name;
    bar->setValue(bar->minimum());
    const bool atTop = Whole(widget);
    bar->setValue(bar->maximum());
    const bool atBottom = Whole(widget);
    EXPECT_TRUE(atTop || atBottom) << name;
  }
}

TEST_F(SmallScreen, TheWheelScrollsTheFormAndTheButtonsBelowTheEdgeWork) {
  ASSERT_FALSE(Whole(form->Button4)) << "「読み込み」 starts below the edge";
  // Over a label, which takes no wheel itself.
  for (int notch = 0; notch < 5 && !Whole(form->Button4); ++notch)
    Wheel(form->Label8, QPoint(5, 5), -120);
  ASSERT_TRUE(Whole(form->Button4));
  dialogAnswers.push_back(std::nullopt);
  ClickWhereSeen(form->Button4);
  EXPECT_TRUE(dialogAnswers.empty()) << "the open dialog came up";

  // 「保存」 too, once there is something to save.
  Type(form->Edit1, QStringLiteral("Example"));
  Type(form->Edit3, QStringLiteral("lobby"));
  Click(form->Button1);
  ASSERT_TRUE(form->Button3->isEnabled());
  // Typing brought the fields at the top back into view.
  for (int notch = 0; notch < 5 && !Whole(form->Button3); ++notch)
    Wheel(form->Label8, QPoint(5, 5), -120);
  ASSERT_TRUE(Whole(form->Button3));
  dialogAnswers.push_back(std::nullopt);
  ClickWhereSeen(form->Button3);
  EXPECT_TRUE(dialogAnswers.empty()) << "the save dialog came up";
  EXPECT_TRUE(errors.empty());
}

TEST_F(SmallScreen, TheFocusBringsItsControlIntoView) {
  QScrollBar* bar = view->verticalScrollBar();
  bar->setValue(bar->minimum());
  ASSERT_FALSE(Whole(form->Button4));
  // Button2 comes before 「読み込み」 in the Tab key's round while 「保存」 is disabled.
  form->Button2->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form->Button2, Qt::Key_Tab);
  ASSERT_TRUE(form->Button4->hasFocus());
  EXPECT_TRUE(Whole(form->Button4));

  // And back to the top with the focus on the first field of the round.
  form->Edit2->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form->Edit2, Qt::Key_Tab);
  ASSERT_TRUE(form->ComboBox1->hasFocus());
  EXPECT_TRUE(Whole(form->ComboBox1));
}

TEST_F(SmallScreen, TheWheelOverThePortFieldStepsThePortAndScrollsNothing) {
  QScrollBar* bar = view->verticalScrollBar();
  bar->setValue(bar->minimum());
  Wheel(form->DSE1, QPoint(20, 10), -120);
  EXPECT_EQ(form->DSE1->text(), QStringLiteral("6666"));
  EXPECT_EQ(bar->value(), bar->minimum());
}

}  // namespace
