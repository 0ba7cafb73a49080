/*
 * Holds the window's layout as constant tables and works out where and how large the window opens
 * on a given screen. The enum value of a control is its index into both kControls and kNames, so a
 * new control needs its row at the same place in the enum and in both tables. FitClient chooses
 * the client size and the scroll bars from the room inside the frame; FitOnScreen takes an outer
 * size and moves the window's corner so that it fits.
 */
#include "profile/FormLayout.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "profile/ChannelFile.h"
#include "profile/Texts.h"

namespace profile {

namespace {

using enum TControlKind;

// In the order of the window's fields; parents before children.
constexpr std::array kControls = {
    TControlLayout{TControl::Label1, Label, {}, "サーバーの系列", 16, 52, 74, 13},
    TControlLayout{TControl::ComboBox1, DropDownList, {}, "", 104, 48, 209, 21},
    TControlLayout{TControl::Edit1, Edit, {}, "", 104, 4, 249, 21},
    TControlLayout{TControl::Label2, Label, {}, "チャンネル", 360, 8, 46, 13},
    TControlLayout{TControl::Label3, Label, {}, "つなぐ場所", 16, 8, 51, 13},
    TControlLayout{TControl::Label4,
                   Label,
                   {},
                   "インストール時に常に、一番上に表示されます。",
                   104,
                   28,
                   220,
                   13},
    // Hidden, so the server field has no visible label.
    TControlLayout{TControl::Label5, Label, {}, "接続先", 16, 76, 36, 13, false},
    TControlLayout{TControl::Label6, Label, {}, "ポート", 16, 104, 28, 13},
    TControlLayout{TControl::DSE1, SpinEdit, {}, "", 104, 100, 77, 22},
    TControlLayout{TControl::Label7, Label, {}, "文字コード", 12, 132, 51, 13},
    TControlLayout{TControl::RB6, RadioButton, {}, "UTF-8", 104, 128, 113, 17},
    TControlLayout{
        TControl::RB7, RadioButton, {}, "ISO-2022-JP", 240, 128, 113, 17, true, true, true},
    TControlLayout{TControl::GroupBox1, GroupBox, {}, "入るチャンネル", 4, 156, 425, 157},
    TControlLayout{TControl::CheckListBox1, CheckListBox, TControl::GroupBox1, "", 8, 20, 145, 129},
    TControlLayout{TControl::GroupBox2, GroupBox, TControl::GroupBox1, "チャンネルを追加", 160, 12,
                   253, 57},
    TControlLayout{TControl::Edit3, Edit, TControl::GroupBox2, "", 12, 20, 145, 21},
    TControlLayout{TControl::Button1, Button, TControl::GroupBox2, "を追加", 168, 20, 75, 25},
    TControlLayout{TControl::GroupBox3, GroupBox, TControl::GroupBox1, "チャンネルの削除", 160, 72,
                   253, 53},
    TControlLayout{TControl::Button2, Button, TControl::GroupBox3, "選択しているチャンネルを削除",
                   16, 20, 225, 25},
    TControlLayout{TControl::Label8, Label, TControl::GroupBox1,
                   "チェックを付けたチャンネルに自動接続します。", 162, 136, 210, 13},
    TControlLayout{TControl::Button3, Button, {}, "保存", 340, 388, 91, 25, true, false},
    TControlLayout{TControl::Button4, Button, {}, "読み込み", 4, 388, 75, 25},
    TControlLayout{TControl::ComboBox2, DropDown, {}, "", 104, 72, 209, 21},
    TControlLayout{TControl::GroupBox4, GroupBox, {}, "スタートチャンネル", 4, 316, 405, 69},
    TControlLayout{TControl::ComboBox3, DropDownList, TControl::GroupBox4, "", 64, 16, 181, 21},
    TControlLayout{TControl::Label9, Label, TControl::GroupBox4, "チャンネル", 12, 20, 46, 13},
    TControlLayout{TControl::Label10, Label, TControl::GroupBox4, "メッセージ", 12, 40, 45, 13},
    TControlLayout{TControl::Edit2, Edit, TControl::GroupBox4, "", 64, 40, 337, 21},
};

// Indexed by TControl, like kControls. The assertion below compares only the number of entries, so
// a swapped pair of names would still compile and has to be checked by eye.
constexpr std::string_view kNames[] = {
    "Label1",    "ComboBox1", "Edit1",     "Label2",    "Label3",  "Label4",    "Label5",
    "Label6",    "DSE1",      "Label7",    "RB6",       "RB7",     "GroupBox1", "CheckListBox1",
    "GroupBox2", "Edit3",     "Button1",   "GroupBox3", "Button2", "Label8",    "Button3",
    "Button4",   "ComboBox2", "GroupBox4", "ComboBox3", "Label9",  "Label10",   "Edit2",
};
static_assert(std::size(kNames) == kControls.size());

// The table's rows stand in the order of the controls, so a control finds its row at once.
constexpr bool InControlOrder() {
  // Evaluated at compile time: a row in the wrong place stops the build instead of making Control
  // return another control's row.
  for (std::size_t i = 0; i < kControls.size(); ++i)
    if (static_cast<std::size_t>(kControls[i].Id) != i) return false;
  return true;
}
static_assert(InControlOrder());

// The server field comes after the buttons at the bottom, not after the group list.
constexpr std::array kTabOrder = {TControl::ComboBox1, TControl::Edit1,   TControl::DSE1,
                                  TControl::RB6,       TControl::RB7,     TControl::CheckListBox1,
                                  TControl::Edit3,     TControl::Button1, TControl::Button2,
                                  TControl::Button3,   TControl::Button4, TControl::ComboBox2,
                                  TControl::ComboBox3, TControl::Edit2};

// Edit3 has no label of its own and takes the caption of the box it stands in, while GroupBox2 and
// GroupBox3 refer to themselves.
constexpr TControlName kControlNames[] = {
    {TControl::Edit1, TControl::Label3, TControl::Label4},
    {TControl::ComboBox1, TControl::Label1, {}},
    // The server field's label is hidden, yet it still names the field for a screen reader.
    {TControl::ComboBox2, TControl::Label5, {}},
    {TControl::DSE1, TControl::Label6, {}},
    {TControl::RB6, {}, TControl::Label7},
    {TControl::RB7, {}, TControl::Label7},
    {TControl::CheckListBox1, TControl::GroupBox1, TControl::Label8},
    // The inner boxes would otherwise be read by the caption of the box around them.
    {TControl::GroupBox2, TControl::GroupBox2, {}},
    {TControl::Edit3, TControl::GroupBox2, {}},
    {TControl::GroupBox3, TControl::GroupBox3, {}},
    {TControl::ComboBox3, TControl::Label9, {}},
    {TControl::Edit2, TControl::Label10, {}},
};

}  // namespace

std::span<const TControlName> ControlNames() {
  return kControlNames;
}

// The layout is static, so the reference stays valid for the whole run; FitClient reads the same
// object.
const TWindowLayout& WindowLayout() {
  static constexpr TWindowLayout layout{ApplicationTitle, 333, 292, 431, 414, "Tahoma", 11};
  return layout;
}

std::span<const TControlLayout> FormLayout() {
  return kControls;
}

const TControlLayout& Control(TControl control) {
  // InControlOrder makes the plain index correct; at() throws std::out_of_range for a value beyond
  // the table.
  return kControls.at(static_cast<std::size_t>(control));
}

std::string_view ControlName(TControl control) {
  // The index is not checked here, so control must be one of the enum's controls.
  return kNames[static_cast<std::size_t>(control)];
}

std::optional<TControl> ControlNamed(std::string_view name) {
  // The match is exact, letter case included, and the index found is cast back to the enum, which
  // makes this the inverse of ControlName.
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (kNames[i] == name) return static_cast<TControl>(i);
  return std::nullopt;
}

std::span<const TControl> TabOrder() {
  return kTabOrder;
}

const TPortField& PortField() {
  // The limits and the default come from ChannelFile, so the field and the file share one range.
  static constexpr TPortField port{
      ChannelFile::MinPort, ChannelFile::MaxPort, ChannelFile::DefaultPort, 1, 1, "0"};
  return port;
}

TScreenPoint FitOnScreen(const TScreenRect& available, int outerWidth, int outerHeight,
                         TScreenPoint designed) {
  auto fit = [](int designedAt, int size, int first, int extent) {
    // The inner min pulls the window back until its far edge fits; the outer max is applied last,
    // so a window larger than the screen keeps its left or top edge visible. With a screen from 0
    // to 1000 and a designed place of 333, a size of 800 gives 200, and a size of 1200 gives 0.
    return std::max(first, std::min(designedAt, first + extent - size));
  };
  return {fit(designed.X, outerWidth, available.Left, available.Width),
          fit(designed.Y, outerHeight, available.Top, available.Height)};
}

TClientFit FitClient(const TScreenRect& available, int frameWidth, int frameHeight,
                     int scrollBarExtent) {
  const TWindowLayout& layout = WindowLayout();
  // What the frame leaves for the client area; it can even be negative on a tiny screen, which the
  // lower bound further down absorbs.
  const int roomWidth = available.Width - frameWidth;
  const int roomHeight = available.Height - frameHeight;
  // A layout that fills the room exactly needs no scroll bar.
  bool horizontal = layout.ClientWidth > roomWidth;
  bool vertical = layout.ClientHeight > roomHeight;
  // Each scroll bar takes room from the other direction, which may then need one too.
  for (int pass = 0; pass < 2; ++pass) {
    // With a room of 440 by 400 and bars of 17, the height of 414 needs a vertical bar; 431 + 17
    // is 448, more than 440, so a horizontal bar follows. The flags only ever turn on, so a bar
    // once needed stays.
    horizontal = horizontal || (vertical && layout.ClientWidth + scrollBarExtent > roomWidth);
    vertical = vertical || (horizontal && layout.ClientHeight + scrollBarExtent > roomHeight);
  }
  // However small the screen, the scroll bars keep room to be used.
  const int least = 2 * scrollBarExtent + 1;
  // The client area grows by the bar that runs across the measured direction, so that the bar
  // covers none of the layout, but not beyond the room.
  auto size = [least](int layoutSize, bool crossBar, int extent, int room) {
    return std::max(least, std::min(layoutSize + (crossBar ? extent : 0), room));
  };
  // The flags are crossed on purpose: a vertical bar takes width and a horizontal one takes
  // height. In a room of 500 by 400 with bars of 17, the width becomes 431 + 17 = 448 and the
  // height is cut to 400, with only the vertical bar.
  return {size(layout.ClientWidth, vertical, scrollBarExtent, roomWidth),
          size(layout.ClientHeight, horizontal, scrollBarExtent, roomHeight), horizontal, vertical};
}

}  // namespace profile
