// Reordering the channel list by dragging an entry with the mouse.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <vector>

#include "WindowHarness.h"

namespace {

// Carries a mouse drag through on a view. Once the view has started a drag, the drag runs a
// loop of its own and takes every mouse event until the button is released, so what the mouse
// does then is sent from a timer, set when the view creates the drag.
class TMouseDrag : public QObject {
 public:
  TMouseDrag(QAbstractItemView* view, std::vector<QPoint> path)
      : view_(view), viewport_(view->viewport()), path_(std::move(path)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TMouseDrag::Continue);
    view_->installEventFilter(this);
  }
  ~TMouseDrag() override { view_->removeEventFilter(this); }

  // Presses at from, moves past the drag distance towards the path, follows it and releases
  // at its end. True when the drag took the mouse and was released.
  bool Run(QPoint from, QPoint direction) {
    QTest::mousePress(viewport_, Qt::LeftButton, {}, from);
    const int distance = QApplication::startDragDistance() + 2;
    QTest::mouseMove(viewport_, from + direction);
    QTest::mouseMove(viewport_, from + direction * distance);
    // The drag hands the release back to the view through the event queue once it is over, as
    // a program's event loop then delivers it.
    QCoreApplication::sendPostedEvents();
    return released_;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == view_ && event->type() == QEvent::ChildAdded && !released_) timer_.start(0);
    return false;
  }

 private:
  void Continue() {
    for (const QPoint& point : path_) QTest::mouseMove(viewport_, point);
    QTest::mouseRelease(viewport_, Qt::LeftButton, {}, path_.back());
    released_ = true;
  }

  QAbstractItemView* view_;
  QWidget* viewport_;
  std::vector<QPoint> path_;
  QTimer timer_;
  bool released_ = false;
};

class ChannelDragTest : public ChannelListHarness {
 protected:
  // Drags one entry with the mouse and lets it go on the upper or lower edge of another.
  void Drag(int from, int onto) {
    const QPoint start = RowPoint(from);
    const QRect target = list->visualItemRect(list->item(onto));
    const QPoint end(start.x(), from < onto ? target.bottom() - 1 : target.top() + 1);
    TMouseDrag drag(list, {(start + end) / 2, end});
    ASSERT_TRUE(drag.Run(start, QPoint(0, from < onto ? 1 : -1))) << "the drag did not start";
  }
};

TEST_F(ChannelDragTest, DraggingAnEntryMovesItWithItsMarks) {
  Add("a");
  Add("b");
  Add(QString(60, QLatin1Char('c')));  // longer than a server keeps: it carries a mark
  const QString longName = QLatin1Char('#') + QString(60, QLatin1Char('c'));
  list->item(0)->setCheckState(Qt::Unchecked);
  form->ComboBox3->setCurrentIndex(2);  // #b

  Drag(0, 2);
  EXPECT_EQ(Channels(), (QStringList{"#b", longName, "#a"}));
  EXPECT_EQ(Checked(), (QStringList{"#b", longName})) << "the check mark moves with its entry";
  EXPECT_EQ(Selected(), "#a");
  EXPECT_EQ(StartList(), (QStringList{"設定なし", "#b", longName, "#a"}));
  EXPECT_EQ(form->ComboBox3->currentText(), "#b") << "the chosen start channel stays chosen";

  Drag(1, 0);
  EXPECT_EQ(Channels(), (QStringList{longName, "#b", "#a"}));
  EXPECT_FALSE(list->item(0)->icon().isNull()) << "the warning mark moves with its entry";
  EXPECT_TRUE(list->item(2)->icon().isNull());
  EXPECT_EQ(StartList(), (QStringList{"設定なし", longName, "#b", "#a"}));
  EXPECT_EQ(form->ComboBox3->currentText(), "#b");

  // Let go where it started: nothing moves, nothing is lost.
  Drag(1, 1);
  EXPECT_EQ(Channels(), (QStringList{longName, "#b", "#a"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(ChannelDragTest, ASaveWritesTheDraggedOrder) {
  QTemporaryDir folder;
  Type(form->Edit1, "net");
  Add("one");
  Add("two");
  Add("three");
  list->item(1)->setCheckState(Qt::Unchecked);
  Drag(2, 0);
  const QString path = folder.filePath("order.qchannel");
  dialogAnswers.push_back(path);
  Click(form->Button3);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(
      bytes.contains("Count=3\r\nName.1=#three\r\nAutoConnect.1=1\r\nName.2=#one\r\n"
                     "AutoConnect.2=1\r\nName.3=#two\r\nAutoConnect.3=0\r\n"))
      << bytes.toStdString();
}

}  // namespace
