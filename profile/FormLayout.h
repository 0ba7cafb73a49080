// The window's layout as data: every control with its kind, parent, caption, place and size in
// pixels at 96 dots per inch, and the order the Tab key visits them. Each window of the program
// builds itself from this one table, so the Linux and the Windows window cannot drift apart.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace profile {

// The controls, in the order of the layout table; each keeps the name the window's design gives it.
enum class TControl : std::uint8_t {
  Label1,
  ComboBox1,
  Edit1,
  Label2,
  Label3,
  Label4,
  Label5,
  Label6,
  DSE1,
  Label7,
  RB6,
  RB7,
  GroupBox1,
  CheckListBox1,
  GroupBox2,
  Edit3,
  Button1,
  GroupBox3,
  Button2,
  Label8,
  Button3,
  Button4,
  ComboBox2,
  GroupBox4,
  ComboBox3,
  Label9,
  Label10,
  Edit2,
};

// The control's name where a toolkit wants one (Qt's object name, which tests look controls up
// by): "Edit1". The only place a control's name is spelled.
std::string_view ControlName(TControl control);
// The control a name stands for, or nothing.
std::optional<TControl> ControlNamed(std::string_view name);

enum class TControlKind {
  Label,
  Edit,
  DropDownList,  // a combo box that only chooses
  DropDown,      // a combo box with editable text
  SpinEdit,
  RadioButton,
  GroupBox,
  CheckListBox,
  Button,
};

struct TControlLayout {
  TControl Id;
  TControlKind Kind;
  std::optional<TControl> Parent;  // none: the window itself
  std::string_view Caption;        // UTF-8; empty for controls without one
  int Left;
  int Top;
  int Width;
  int Height;
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;  // radio buttons
};

// The window's own settings.
struct TWindowLayout {
  std::string_view Caption;
  int Left;  // the outer top left corner, in screen pixels
  int Top;
  int ClientWidth;
  int ClientHeight;
  std::string_view FontFace;
  int FontPixelHeight;
};

const TWindowLayout& WindowLayout();

// Every control, in the order the window declares its fields. A parent comes before its
// children, so a window creates them in this order.
std::span<const TControlLayout> FormLayout();

// A control's row of the table.
const TControlLayout& Control(TControl control);

// The Tab key's round through the window. Of RB6 and RB7 only the checked one is a tab stop, and
// Button3 only while it is enabled; the window applies those two rules itself.
std::span<const TControl> TabOrder();

// What a screen reader calls a control where its own caption does not say it: a label beside it
// (which then stands for the control), or the caption of a group box, possibly its own; and a
// note that describes it. Each label names one control at most, and stands beside it: in the
// same parent.
struct TControlName {
  TControl Control;
  std::optional<TControl> NamedBy;      // a label or a group box; none: the control's own caption
  std::optional<TControl> DescribedBy;  // a label; none for none
};
std::span<const TControlName> ControlNames();

// The port field's settings: its limits before its value, as the window sets them.
struct TPortField {
  std::int64_t MinValue;
  std::int64_t MaxValue;
  std::int64_t Value;
  std::int64_t Increment;
  std::int64_t DialIncrement;
  std::string_view ZeroSign;
};
const TPortField& PortField();

// Where a window of the given outer size goes (its outer top left corner): at its designed place
// when it fits there on the available part of the screen, else moved just far enough to fit; a
// window larger than the screen keeps its top left corner, and so its title bar, on the screen.
struct TScreenPoint {
  int X;
  int Y;
  bool operator==(const TScreenPoint&) const = default;
};
struct TScreenRect {
  int Left;
  int Top;
  int Width;
  int Height;
};
TScreenPoint FitOnScreen(const TScreenRect& available, int outerWidth, int outerHeight,
                         TScreenPoint designed);

// The window's client size on a screen whose available area is available, with a frame of
// frameWidth by frameHeight around the client area: the layout's own size where that fits,
// else as much of it as fits, the layout scrolling inside. A scroll bar takes scrollBarExtent
// pixels across, and room for it is made where the space allows, so that one scroll bar never
// cuts the layout in the other direction needlessly.
struct TClientFit {
  int Width;
  int Height;
  bool HorizontalScroll;
  bool VerticalScroll;
  bool operator==(const TClientFit&) const = default;
};
TClientFit FitClient(const TScreenRect& available, int frameWidth, int frameHeight,
                     int scrollBarExtent);

}  // namespace profile
