// The window's layout as data: every control with its kind, parent, caption, place and size in
// pixels at 96 dots per inch, and the order the Tab key visits them. Each window of the program
// builds itself from this one table, so the Linux and the Windows window cannot drift apart.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace profile {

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
  std::string_view Name;  // as the handlers know it: "Edit1", "Button3"
  TControlKind Kind;
  std::string_view Parent;   // empty: the window itself
  std::string_view Caption;  // UTF-8; empty for controls without one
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

// The controls by name; throws std::out_of_range for a name not in the table.
const TControlLayout& Control(std::string_view name);

// The Tab key's round through the window. Of RB6 and RB7 only the checked one is a tab stop, and
// Button3 only while it is enabled; the window applies those two rules itself.
std::span<const std::string_view> TabOrder();

// What a screen reader calls a control where its own caption does not say it: a label beside it
// (which then stands for the control), or the caption of a group box, possibly its own; and a
// note that describes it. Each label names one control at most, and stands beside it: in the
// same parent.
struct TControlName {
  std::string_view Control;
  std::string_view NamedBy;      // a label or a group box; empty: the control's own caption
  std::string_view DescribedBy;  // a label; empty for none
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
