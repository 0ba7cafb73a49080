#include "profile/FormLayout.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "profile/ChannelFile.h"
#include "profile/Texts.h"

namespace profile {

namespace {

using enum TControlKind;

// In the order of the window's fields; parents before children.
constexpr std::array kControls = {
    TControlLayout{"Label1", Label, "", "サーバーの系列", 16, 52, 74, 13},
    TControlLayout{"ComboBox1", DropDownList, "", "", 104, 48, 209, 21},
    TControlLayout{"Edit1", Edit, "", "", 104, 4, 249, 21},
    TControlLayout{"Label2", Label, "", "チャンネル", 360, 8, 46, 13},
    TControlLayout{"Label3", Label, "", "つなぐ場所", 16, 8, 51, 13},
    TControlLayout{"Label4", Label, "", "インストール時に常に、一番上に表示されます。", 104, 28,
                   220, 13},
    // Hidden, so the server field has no visible label.
    TControlLayout{"Label5", Label, "", "接続先", 16, 76, 36, 13, false},
    TControlLayout{"Label6", Label, "", "ポート", 16, 104, 28, 13},
    TControlLayout{"DSE1", SpinEdit, "", "", 104, 100, 77, 22},
    TControlLayout{"Label7", Label, "", "文字コード", 12, 132, 51, 13},
    TControlLayout{"RB6", RadioButton, "", "UTF-8", 104, 128, 113, 17},
    TControlLayout{"RB7", RadioButton, "", "ISO-2022-JP", 240, 128, 113, 17, true, true, true},
    TControlLayout{"GroupBox1", GroupBox, "", "入るチャンネル", 4, 156, 425, 157},
    TControlLayout{"CheckListBox1", CheckListBox, "GroupBox1", "", 8, 20, 145, 129},
    TControlLayout{"GroupBox2", GroupBox, "GroupBox1", "チャンネルを追加", 160, 12, 253, 57},
    TControlLayout{"Edit3", Edit, "GroupBox2", "", 12, 20, 145, 21},
    TControlLayout{"Button1", Button, "GroupBox2", "を追加", 168, 20, 75, 25},
    TControlLayout{"GroupBox3", GroupBox, "GroupBox1", "チャンネルの削除", 160, 72, 253, 53},
    TControlLayout{"Button2", Button, "GroupBox3", "選択しているチャンネルを削除", 16, 20, 225, 25},
    TControlLayout{"Label8", Label, "GroupBox1", "チェックを付けたチャンネルに自動接続します。",
                   162, 136, 210, 13},
    TControlLayout{"Button3", Button, "", "保存", 340, 388, 91, 25, true, false},
    TControlLayout{"Button4", Button, "", "読み込み", 4, 388, 75, 25},
    TControlLayout{"ComboBox2", DropDown, "", "", 104, 72, 209, 21},
    TControlLayout{"GroupBox4", GroupBox, "", "スタートチャンネル", 4, 316, 405, 69},
    TControlLayout{"ComboBox3", DropDownList, "GroupBox4", "", 64, 16, 181, 21},
    TControlLayout{"Label9", Label, "GroupBox4", "チャンネル", 12, 20, 46, 13},
    TControlLayout{"Label10", Label, "GroupBox4", "メッセージ", 12, 40, 45, 13},
    TControlLayout{"Edit2", Edit, "GroupBox4", "", 64, 40, 337, 21},
};

// The server field comes after the buttons at the bottom, not after the group list.
constexpr std::array<std::string_view, 14> kTabOrder = {
    "ComboBox1", "Edit1",   "DSE1",    "RB6",     "RB7",       "CheckListBox1", "Edit3",
    "Button1",   "Button2", "Button3", "Button4", "ComboBox2", "ComboBox3",     "Edit2"};

constexpr TControlName kControlNames[] = {
    {"Edit1", "Label3", "Label4"},
    {"ComboBox1", "Label1", ""},
    // The server field's label is hidden, yet it still names the field for a screen reader.
    {"ComboBox2", "Label5", ""},
    {"DSE1", "Label6", ""},
    {"RB6", "", "Label7"},
    {"RB7", "", "Label7"},
    {"CheckListBox1", "GroupBox1", "Label8"},
    // The inner boxes would otherwise be read by the caption of the box around them.
    {"GroupBox2", "GroupBox2", ""},
    {"Edit3", "GroupBox2", ""},
    {"GroupBox3", "GroupBox3", ""},
    {"ComboBox3", "Label9", ""},
    {"Edit2", "Label10", ""},
};

}  // namespace

std::span<const TControlName> ControlNames() {
  return kControlNames;
}

const TWindowLayout& WindowLayout() {
  static constexpr TWindowLayout layout{ApplicationTitle, 333, 292, 431, 414, "Tahoma", 11};
  return layout;
}

std::span<const TControlLayout> FormLayout() {
  return kControls;
}

const TControlLayout& Control(std::string_view name) {
  for (const TControlLayout& control : kControls)
    if (control.Name == name) return control;
  throw std::out_of_range("no control named " + std::string(name));
}

std::span<const std::string_view> TabOrder() {
  return kTabOrder;
}

const TPortField& PortField() {
  static constexpr TPortField port{
      ChannelFile::MinPort, ChannelFile::MaxPort, ChannelFile::DefaultPort, 1, 1, "0"};
  return port;
}

TScreenPoint FitOnScreen(const TScreenRect& available, int outerWidth, int outerHeight,
                         TScreenPoint designed) {
  auto fit = [](int designedAt, int size, int first, int extent) {
    return std::max(first, std::min(designedAt, first + extent - size));
  };
  return {fit(designed.X, outerWidth, available.Left, available.Width),
          fit(designed.Y, outerHeight, available.Top, available.Height)};
}

TClientFit FitClient(const TScreenRect& available, int frameWidth, int frameHeight,
                     int scrollBarExtent) {
  const TWindowLayout& layout = WindowLayout();
  const int roomWidth = available.Width - frameWidth;
  const int roomHeight = available.Height - frameHeight;
  bool horizontal = layout.ClientWidth > roomWidth;
  bool vertical = layout.ClientHeight > roomHeight;
  // Each scroll bar takes room from the other direction, which may then need one too.
  for (int pass = 0; pass < 2; ++pass) {
    horizontal = horizontal || (vertical && layout.ClientWidth + scrollBarExtent > roomWidth);
    vertical = vertical || (horizontal && layout.ClientHeight + scrollBarExtent > roomHeight);
  }
  // However small the screen, the scroll bars keep room to be used.
  const int least = 2 * scrollBarExtent + 1;
  auto size = [least](int layoutSize, bool crossBar, int extent, int room) {
    return std::max(least, std::min(layoutSize + (crossBar ? extent : 0), room));
  };
  return {size(layout.ClientWidth, vertical, scrollBarExtent, roomWidth),
          size(layout.ClientHeight, horizontal, scrollBarExtent, roomHeight), horizontal, vertical};
}

}  // namespace profile
