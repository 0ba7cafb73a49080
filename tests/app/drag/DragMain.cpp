// The headless platform of the other widget tests has no drag and drop: a drag there ends the
// moment it starts. The minimal platform runs Qt's own drag loop, which follows the mouse events
// a test sends as it follows a person's mouse, so the drag tests run on it.
#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "minimal");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
