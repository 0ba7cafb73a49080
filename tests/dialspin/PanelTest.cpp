// The dial button's pressed state and its diamond glyph, as painted.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <set>
#include <utility>

#include "Components/dialspin/PanelDialButton.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The outline through four corners: top, right, bottom, left.
Pixels Diamond(int x, int y) {
  // Only the border counts: Diamond(4, 6) has corners (4, 6), (6, 8), (4, 10) and (2, 8) with one
  // pixel between neighbours, eight in all, so a filled glyph would not match.
  return {{x, y},     {x + 1, y + 1}, {x + 2, y + 2}, {x + 1, y + 3},
          {x, y + 4}, {x - 1, y + 3}, {x - 2, y + 2}, {x - 1, y + 1}};
}

// Collects exact colour matches only, so a blended, anti-aliased edge pixel would be missing from
// the set.
Pixels PixelsOf(const QImage& image, const QColor& colour) {
  Pixels found;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour.rgb()) found.insert({x, y});
  return found;
}

// Grabbing renders the panel into a pixmap, so it can be examined without being shown.
QImage Painted(TDireDrawPanel& panel) {
  return panel.grab().toImage();
}

struct GlyphCase {
  TBevelCut bevel;
  bool pressed;
  Pixels glyph;
};

TEST(DialButton, GlyphStandsByTheBevel) {
  const GlyphCase cases[] = {
      {bvRaised, false, Diamond(4, 6)},
      {bvLowered, true, Diamond(5, 7)},
      {bvNone, false, Diamond(5, 7)},  // any bevel but raised paints the pressed glyph
      {bvSpace, false, Diamond(5, 7)},
  };
  for (const GlyphCase& c : cases) {
    TDireDrawPanel panel(nullptr);
    // The glyph coordinates in the table hold for this size.
    panel.resize(9, 18);
    panel.SetBevelOuter(c.bevel);
    // Looking pressed and being pressed differ: bvNone and bvSpace paint the shifted glyph, yet
    // IsPressed answers true for bvLowered alone.
    EXPECT_EQ(panel.IsPressed(), c.pressed) << int(c.bevel);
    const QImage image = Painted(panel);
    // Comparing whole sets catches stray pixels of the text colour as well as missing ones.
    EXPECT_EQ(PixelsOf(image, panel.palette().color(QPalette::WindowText)), c.glyph)
        << int(c.bevel);
  }
}

TEST(DialButton, BevelLightsTheTopLeftWhenRaisedAndTheBottomRightWhenPressed) {
  TDireDrawPanel panel(nullptr);
  panel.resize(9, 18);
  const QRgb light = panel.palette().color(QPalette::Light).rgb();
  const QRgb shadow = panel.palette().color(QPalette::Dark).rgb();
  const QRgb face = panel.palette().color(QPalette::Button).rgb();
  // With equal colours the edge checks below could not tell raised from pressed.
  ASSERT_NE(light, shadow);

  QImage image = Painted(panel);
  // The samples lie along the sides of the 9 by 18 panel, whose last column is 8 and last row 17,
  // away from the corners where light and shadow meet.
  EXPECT_EQ(image.pixel(4, 0), light);
  EXPECT_EQ(image.pixel(0, 9), light);
  EXPECT_EQ(image.pixel(8, 9), shadow);
  EXPECT_EQ(image.pixel(4, 17), shadow);
  // Row 14 lies below the raised glyph, which ends at row 10, and inside the bevel, so the plain
  // face shows.
  EXPECT_EQ(image.pixel(4, 14), face);

  panel.SetPressed(true);
  image = Painted(panel);
  EXPECT_EQ(image.pixel(4, 0), shadow);
  EXPECT_EQ(image.pixel(0, 9), shadow);
  EXPECT_EQ(image.pixel(8, 9), light);
  EXPECT_EQ(image.pixel(4, 17), light);
}

TEST(DialButton, PressedStateSetsTheBevelAndTheButtonFlag) {
  TDireDrawPanel panel(nullptr);
  EXPECT_FALSE(panel.IsPressed());
  EXPECT_EQ(panel.BevelOuter(), bvRaised);
  // Each call is made twice to show that repeating a state changes nothing.
  panel.SetPressed(true);
  panel.SetPressed(true);
  EXPECT_TRUE(panel.IsPressed());
  EXPECT_EQ(panel.BevelOuter(), bvLowered);
  EXPECT_TRUE(panel.LButtonDown());
  panel.SetPressed(false);
  panel.SetPressed(false);
  EXPECT_FALSE(panel.IsPressed());
  EXPECT_EQ(panel.BevelOuter(), bvRaised);
  EXPECT_FALSE(panel.LButtonDown());
}

TEST(DialButton, ReportsALeftReleaseWhenThePointerIsTakenDuringAPress) {
  QWidget window;
  window.resize(50, 50);
  TDireDrawPanel panel(&window);
  panel.setGeometry(10, 10, 9, 18);
  window.show();
  int releases = 0;
  panel.OnMouseUp = [&](QObject* sender, TMouseButton button, TShiftState, int, int) {
    EXPECT_EQ(sender, &panel);
    EXPECT_EQ(button, mbLeft);
    ++releases;
  };
  QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(4, 10));
  EXPECT_TRUE(panel.LButtonDown());
  // Hiding takes the pointer away with the button still down, so the panel itself must report the
  // release and clear its flag.
  panel.hide();
  EXPECT_EQ(releases, 1);
  EXPECT_FALSE(panel.LButtonDown());
  panel.show();
  // The real release is still reported when it arrives later, so a handler can hear two releases
  // for one press.
  QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(4, 10));
  EXPECT_EQ(releases, 2);
  panel.hide();  // nothing held any more: nothing to report
  EXPECT_EQ(releases, 2);
}

}  // namespace
