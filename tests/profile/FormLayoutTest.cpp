// The layout table every window builds itself from, and where the window goes on a screen.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "profile/ChannelProfile.h"
#include "profile/FormLayout.h"

namespace {

// The set fills row by row, so the parent check proves that a window can create its controls in
// one pass from top to bottom.
TEST(FormLayout, EveryParentComesBeforeItsChildrenAndEveryNameOnce) {
  std::set<profile::TControl> seen;
  std::set<std::string_view> names;
  for (const profile::TControlLayout& control : profile::FormLayout()) {
    const std::string_view name = profile::ControlName(control.Id);
    SCOPED_TRACE(std::string(name));
    // The lookup runs before the row's own id goes in, so a row that names itself as parent fails
    // too. A row without a parent passes.
    EXPECT_TRUE(!control.Parent || seen.count(*control.Parent)) << "parent first";
    EXPECT_TRUE(seen.insert(control.Id).second) << "one row per control";
    EXPECT_TRUE(names.insert(name).second) << "one name, one control";
    EXPECT_EQ(profile::ControlNamed(name), control.Id) << "the name finds its control";
  }
  // By now the set holds the id of each layout row, so a control in the tab order without a row is
  // caught here.
  for (const profile::TControl control : profile::TabOrder())
    EXPECT_TRUE(seen.count(control)) << profile::ControlName(control);
  EXPECT_EQ(profile::ControlNamed("Edit9"), std::nullopt);
}

TEST(FormLayout, ScreenReaderNamesComeFromLabelsBesideTheirControlsOrFromGroupBoxes) {
  using Kind = profile::TControlKind;
  // Lives across the whole loop, because a label shared by two controls shows up only when the
  // second one is reached.
  std::set<profile::TControl> namingLabels;
  for (const profile::TControlName& name : profile::ControlNames()) {
    SCOPED_TRACE(std::string(profile::ControlName(name.Control)));
    const profile::TControlLayout& control = profile::Control(name.Control);
    if (name.NamedBy) {
      const profile::TControlLayout& by = profile::Control(*name.NamedBy);
      if (by.Kind == Kind::Label) {
        // A label stands for one control only, and a window finds it among the control's
        // siblings.
        EXPECT_TRUE(namingLabels.insert(by.Id).second) << "a label names one control";
        EXPECT_EQ(by.Parent, control.Parent) << "a label beside its control";
      } else {
        // A group box may name several controls and need not be a sibling, so neither label rule
        // applies to it.
        EXPECT_EQ(by.Kind, Kind::GroupBox);
      }
    }
    if (name.DescribedBy) {
      EXPECT_EQ(profile::Control(*name.DescribedBy).Kind, Kind::Label);
    }
  }
}

TEST(FormLayout, MessagesNameTheFieldsByTheCaptionsBesideThem) {
  // The array is indexed by the numeric value of the field, so its order has to follow the
  // enumeration. If the two drift apart, a message names the wrong field.
  const profile::TFieldNames& names = profile::DefaultFieldNames();
  EXPECT_EQ(names[static_cast<std::size_t>(profile::TField::Name)], "つなぐ場所");
  EXPECT_EQ(names[static_cast<std::size_t>(profile::TField::Port)], "ポート");
  EXPECT_EQ(names[static_cast<std::size_t>(profile::TField::Channel)], "入るチャンネル");
  EXPECT_EQ(names[static_cast<std::size_t>(profile::TField::StartChannel)], "スタートチャンネル");
  EXPECT_EQ(names[static_cast<std::size_t>(profile::TField::Message)], "メッセージ");
}

// On each axis the window moves back until its far edge fits, but never past the near edge of the
// area. At scale 2 that gives 640 - 439 = 201 and 512 - 445 = 67. On a 400 wide screen 400 - 439
// is negative, so the left edge wins with 0.
TEST(FitOnScreen, KeepsTheDesignedPlaceWhereItFitsElseMovesJustEnough) {
  const profile::TScreenPoint designed{333, 292};
  struct Case {
    const char* what;
    // Left, top, width and height, not right and bottom: the panel row gives 40 + 600 - 439 = 201.
    profile::TScreenRect available;
    int width;
    int height;
    profile::TScreenPoint expected;
  } cases[] = {
      {"fits", {0, 0, 1280, 1024}, 439, 445, designed},
      {"fits exactly", {0, 0, 772, 737}, 439, 445, designed},
      {"scale 2 on 1280x1024", {0, 0, 640, 512}, 439, 445, {201, 67}},
      {"too narrow only", {0, 0, 700, 1024}, 439, 445, {261, 292}},
      {"larger than the screen", {0, 0, 400, 300}, 439, 445, {0, 0}},
      {"a panel at the top left", {40, 30, 600, 482}, 439, 445, {201, 67}},
      {"a second screen to the right", {1280, 0, 1024, 768}, 439, 445, {1280, 292}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const profile::TScreenPoint at = profile::FitOnScreen(c.available, c.width, c.height, designed);
    EXPECT_EQ(at, c.expected) << at.X << "," << at.Y;
  }
}

// One scroll bar can force the other. With 450 by 384 available, the client can be 442 by 354. The
// height is short of 414, so a vertical bar is needed, which raises the wanted width to 431 + 15 =
// 446. That exceeds 442, so the horizontal bar comes as well.
TEST(FitClient, TheLayoutsOwnSizeWhereItFitsElseAsMuchAsFitsWithScrollBars) {
  // The layout is 431 by 414; a frame of 8 by 30 around it, scroll bars 15 across.
  struct Case {
    const char* what;
    profile::TScreenRect available;
    // Width, height, then the horizontal and the vertical bar. The size includes the bars' own
    // space, so 446 is 431 plus a vertical bar. In the last row 20 less the frame leaves 12 and
    // -10, yet the result stays at 31 both ways.
    profile::TClientFit expected;
  } cases[] = {
      {"fits", {0, 0, 1024, 768}, {431, 414, false, false}},
      {"fits exactly", {0, 0, 439, 444}, {431, 414, false, false}},
      {"scale 2 on 1024x768", {0, 0, 512, 384}, {446, 354, false, true}},
      {"scale 2 on 1280x800", {0, 0, 640, 400}, {446, 370, false, true}},
      {"a panel takes the bottom", {0, 0, 1280, 420}, {446, 390, false, true}},
      {"one pixel too low", {0, 0, 1024, 443}, {446, 413, false, true}},
      {"too low, and then too narrow for the vertical bar",
       {0, 0, 450, 384},
       {442, 354, true, true}},
      {"too narrow only", {0, 0, 400, 768}, {392, 429, true, false}},
      {"too narrow, and then too low for the horizontal bar",
       {0, 0, 400, 450},
       {392, 420, true, true}},
      {"smaller than the scroll bars", {0, 0, 20, 20}, {31, 31, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const profile::TClientFit fit = profile::FitClient(c.available, 8, 30, 15);
    EXPECT_EQ(fit, c.expected) << fit.Width << "x" << fit.Height << " scroll "
                               << fit.HorizontalScroll << fit.VerticalScroll;
  }
}

}  // namespace
