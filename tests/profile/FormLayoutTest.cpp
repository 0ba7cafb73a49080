// The layout table every window builds itself from, and where the window goes on a screen.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "profile/ChannelProfile.h"
#include "profile/FormLayout.h"

namespace {

TEST(FormLayout, EveryParentComesBeforeItsChildrenAndEveryNameOnce) {
  std::set<std::string_view> seen;
  for (const profile::TControlLayout& control : profile::FormLayout()) {
    SCOPED_TRACE(std::string(control.Name));
    EXPECT_TRUE(control.Parent.empty() || seen.count(control.Parent)) << "parent first";
    EXPECT_TRUE(seen.insert(control.Name).second) << "one name, one control";
  }
  for (const std::string_view name : profile::TabOrder()) EXPECT_TRUE(seen.count(name)) << name;
  EXPECT_THROW(profile::Control("Edit9"), std::out_of_range);
}

TEST(FormLayout, MessagesNameTheFieldsByTheCaptionsBesideThem) {
  const profile::TFieldNames& names = profile::DefaultFieldNames();
  EXPECT_EQ(names[static_cast<std::size_t>(profile::TField::Name)], "つなぐ場所");
  EXPECT_EQ(names[static_cast<std::size_t>(profile::TField::Port)], "ポート");
  EXPECT_EQ(names[static_cast<std::size_t>(profile::TField::Channel)], "入るチャンネル");
  EXPECT_EQ(names[static_cast<std::size_t>(profile::TField::StartChannel)], "スタートチャンネル");
  EXPECT_EQ(names[static_cast<std::size_t>(profile::TField::Message)], "メッセージ");
}

TEST(FitOnScreen, KeepsTheDesignedPlaceWhereItFitsElseMovesJustEnough) {
  const profile::TScreenPoint designed{333, 292};
  struct Case {
    const char* what;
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

}  // namespace
