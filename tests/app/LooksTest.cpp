// How the window sits on the screen and draws its group boxes.
#include <QGroupBox>
#include <QImage>
#include <QScreen>
#include <QTest>

#include "WindowHarness.h"

namespace {

class LooksTest : public WindowHarness {};

// The first row from the top, in a column clear of children, that is not the background.
int FrameRow(const QImage& image, int column) {
  const QRgb background = image.pixel(column, 0);
  for (int y = 1; y < image.height(); ++y)
    if (image.pixel(column, y) != background) return y;
  return -1;
}

TEST_F(LooksTest, GroupBoxCaptionsSitOnTheirFrameLine) {
  auto form = NewForm();
  for (QGroupBox* box : {form->GroupBox1, form->GroupBox2, form->GroupBox3, form->GroupBox4}) {
    SCOPED_TRACE(box->objectName().toStdString());
    const QImage image = box->grab().toImage();
    const int row = FrameRow(image, image.width() - 3);
    const int captionHeight = box->fontMetrics().height();
    EXPECT_GT(row, 0);
    EXPECT_LT(row, captionHeight) << "the line runs through the caption's height";
    // The line is broken where the caption stands.
    const QRgb line = image.pixel(image.width() - 3, row);
    const int captionEnd = 8 + box->fontMetrics().horizontalAdvance(box->title());
    int onLine = 0;
    for (int x = 8; x < captionEnd; ++x) onLine += image.pixel(x, row) == line;
    EXPECT_LT(onLine, (captionEnd - 8) / 2);
  }
  // The inner boxes start below the outer box's frame line, so it crosses none of their captions.
  const QImage outer = form->GroupBox1->grab().toImage();
  EXPECT_LT(FrameRow(outer, outer.width() - 3), form->GroupBox2->y());
}

TEST_F(LooksTest, TheWindowIsWholeOnTheScreen) {
  auto form = NewForm();
  QTest::qWait(0);
  EXPECT_TRUE(form->screen()->availableGeometry().contains(form->frameGeometry()));
}

}  // namespace
