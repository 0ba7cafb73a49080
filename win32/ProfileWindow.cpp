#include "win32/ProfileWindow.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>

#include "Components/dialspin/SpinValue.h"
#include "profile/Encodings.h"
#include "profile/FormLayout.h"
#include "profile/Marks.h"
#include "profile/Texts.h"
#include "win32/Accessible.h"
#include "win32/Controls.h"
#include "win32/DialSpinEdit.h"
#include "win32/WinText.h"

namespace win32 {

namespace {

constexpr const wchar_t* kWindowClass = L"QuorvelSetupWindow";
// Control identifiers follow the layout table; the dialog manager's IDOK and IDCANCEL (Enter and
// Esc) stay below them and do nothing.
constexpr int kFirstControlId = 100;
constexpr int kSaveCommand = 50;
constexpr int kOpenCommand = 51;
// The tool tip of the save button while it is disabled, when the pointer reaches the window.
constexpr UINT_PTR kSaveHintTool = 1;
// Rows of the check list at 96 dots per inch, as in the window's other lists.
constexpr int kItemHeight = 13;
// Not WS_CLIPCHILDREN: a group box leaves its inside for the window to paint.
constexpr int kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr int kWindowExStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;

std::size_t IndexOf(profile::TControl control) {
  return static_cast<std::size_t>(control);
}

WorkAreaHook& WorkAreaOverride() {
  static WorkAreaHook hook;
  return hook;
}

RECT WorkArea(HMONITOR monitor) {
  if (WorkAreaOverride()) return WorkAreaOverride()(monitor);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  return info.rcWork;
}

bool HasFocus(HWND control) {
  const HWND focus = GetFocus();
  return focus && (focus == control || IsChild(control, focus));
}

long WindowState(HWND window) {
  long state = 0;
  if (!IsWindowVisible(window)) state |= STATE_SYSTEM_INVISIBLE;
  if (!IsWindowEnabled(window)) state |= STATE_SYSTEM_UNAVAILABLE;
  if (HasFocus(window)) state |= STATE_SYSTEM_FOCUSED;
  return state;
}

RECT ScreenRect(HWND window) {
  RECT place{};
  GetWindowRect(window, &place);
  return place;
}

// The port field: a spin button whose value is its text, with its two arrows and its dial.
class TPortSource final : public TAccessibleSource {
 public:
  TPortSource(HWND field, HWND arrows, HWND dial, std::wstring name)
      : FField(field), FArrows(arrows), FDial(dial), FName(std::move(name)) {}

  long Count() const override { return 3; }
  std::wstring Name(long child) const override {
    switch (child) {
      case 1:
        return Wide(dialspin::UpArrowName);
      case 2:
        return Wide(dialspin::DownArrowName);
      case 3:
        return Wide(dialspin::DialName);
      default:
        return FName;
    }
  }
  long Role(long child) const override {
    return child == 0 ? ROLE_SYSTEM_SPINBUTTON : ROLE_SYSTEM_PUSHBUTTON;
  }
  long State(long child) const override {
    if (child == 0) return WindowState(FField) | STATE_SYSTEM_FOCUSABLE;
    return WindowState(child == 3 ? FDial : FArrows) & ~STATE_SYSTEM_FOCUSED;
  }
  std::optional<std::wstring> Value(long child) const override {
    if (child == 0) return WindowText(FField);
    return std::nullopt;
  }
  // MSAA has no range of its own: the field's range is said, and the dial's use.
  std::optional<std::wstring> Description(long child) const override {
    if (child == 0) return Wide(profile::PortRangeText());
    if (child == 3) return Wide(dialspin::DialDescription);
    return std::nullopt;
  }
  RECT Place(long child) const override {
    if (child == 0) return ScreenRect(FField);
    if (child == 3) return ScreenRect(FDial);
    // The arrows share one control, the upper half and the lower.
    RECT place = ScreenRect(FArrows);
    const LONG middle = (place.top + place.bottom) / 2;
    (child == 1 ? place.bottom : place.top) = middle;
    return place;
  }

 private:
  HWND FField;
  HWND FArrows;
  HWND FDial;
  std::wstring FName;
};

// The client area: the form's controls, each named by its label.
class TFormSource final : public TAccessibleSource {
 public:
  struct TControl {
    HWND Handle;
    std::wstring Name;
    long Role;
  };
  TFormSource(HWND window, std::vector<TControl> controls)
      : FWindow(window), FControls(std::move(controls)) {}

  long Count() const override { return static_cast<long>(FControls.size()); }
  std::wstring Name(long child) const override {
    return child == 0 ? WindowText(FWindow) : At(child).Name;
  }
  long Role(long child) const override { return child == 0 ? ROLE_SYSTEM_CLIENT : At(child).Role; }
  long State(long child) const override {
    if (child == 0) return WindowState(FWindow);
    const TControl& control = At(child);
    long state = WindowState(control.Handle);
    if (control.Role != ROLE_SYSTEM_STATICTEXT && control.Role != ROLE_SYSTEM_GROUPING)
      state |= STATE_SYSTEM_FOCUSABLE;
    if (control.Role == ROLE_SYSTEM_RADIOBUTTON &&
        SendMessageW(control.Handle, BM_GETCHECK, 0, 0) == BST_CHECKED)
      state |= STATE_SYSTEM_CHECKED;
    return state;
  }
  std::optional<std::wstring> Value(long child) const override {
    if (child == 0) return std::nullopt;
    const TControl& control = At(child);
    // A field's value is its text; the port field shows its number in its edit.
    if (control.Role == ROLE_SYSTEM_TEXT || control.Role == ROLE_SYSTEM_COMBOBOX ||
        control.Role == ROLE_SYSTEM_SPINBUTTON)
      return WindowText(control.Handle);
    return std::nullopt;
  }
  RECT Place(long child) const override {
    if (child != 0) return ScreenRect(At(child).Handle);
    RECT place;
    GetClientRect(FWindow, &place);
    MapWindowPoints(FWindow, nullptr, reinterpret_cast<POINT*>(&place), 2);
    return place;
  }
  IDispatch* Object(long child) const override {
    if (child == 0) return nullptr;
    if (At(child).Role == ROLE_SYSTEM_SPINBUTTON) {
      const TDialSpinEdit* port = TDialSpinEdit::FromHandle(At(child).Handle);
      if (!port) return nullptr;
      // Made for each reader that asks; it holds only window handles, which fail safely once
      // the window is gone.
      return new TWindowAccessible(std::make_unique<TPortSource>(
          At(child).Handle, port->UpDown(), port->DialButton(), At(child).Name));
    }
    // The channel list answers for its entries itself.
    if (At(child).Role != ROLE_SYSTEM_LIST) return nullptr;
    IDispatch* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(At(child).Handle, static_cast<DWORD>(OBJID_CLIENT),
                                          IID_IDispatch, reinterpret_cast<void**>(&object))))
      return nullptr;
    return object;
  }

 private:
  const TControl& At(long child) const { return FControls[static_cast<std::size_t>(child - 1)]; }
  HWND FWindow;
  std::vector<TControl> FControls;
};

// The channel list: its entries, each with its name and its mark.
class TChannelListSource final : public TAccessibleSource {
 public:
  TChannelListSource(HWND list, std::wstring name, const profile::TProfileFormModel& model)
      : FList(list), FName(std::move(name)), FModel(model) {}

  long Count() const override { return static_cast<long>(FModel.Channels().size()); }
  std::wstring Name(long child) const override { return child == 0 ? FName : Wide(At(child).Name); }
  long Role(long child) const override {
    return child == 0 ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_LISTITEM;
  }
  long State(long child) const override {
    if (child == 0) return WindowState(FList) | STATE_SYSTEM_FOCUSABLE;
    long state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    if (At(child).AutoConnect) state |= STATE_SYSTEM_CHECKED;
    if (SendMessageW(FList, LB_GETSEL, static_cast<WPARAM>(child - 1), 0) > 0)
      state |= STATE_SYSTEM_SELECTED;
    return state;
  }
  std::optional<std::wstring> Value(long) const override { return std::nullopt; }
  RECT Place(long child) const override {
    if (child == 0) return ScreenRect(FList);
    RECT place{};
    SendMessageW(FList, LB_GETITEMRECT, static_cast<WPARAM>(child - 1),
                 reinterpret_cast<LPARAM>(&place));
    MapWindowPoints(FList, nullptr, reinterpret_cast<POINT*>(&place), 2);
    return place;
  }

 private:
  const profile::TFormChannel& At(long child) const {
    return FModel.Channels()[static_cast<std::size_t>(child - 1)];
  }
  HWND FList;
  std::wstring FName;
  const profile::TProfileFormModel& FModel;
};

void RegisterWindowClass(HINSTANCE instance) {
  static bool registered = false;
  if (registered) return;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS |
                                                     ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW window{};
  window.cbSize = sizeof window;
  window.lpszClassName = kWindowClass;
  window.hInstance = instance;
  window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window.hIcon = LoadIconW(instance, L"MAINICON");
  window.lpfnWndProc = DefWindowProcW;
  registered = RegisterClassExW(&window) != 0;
  TDialSpinEdit::Register(instance);
}

}  // namespace

WorkAreaHook SetWorkAreaHook(WorkAreaHook hook) {
  return std::exchange(WorkAreaOverride(), std::move(hook));
}

// ---- creation

TProfileWindow::TProfileWindow(TWindowSetup setup) : FSetup(std::move(setup)) {
  // The controls tell of their first text as they are made; it is the model's own already.
  FShowing = true;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterWindowClass(instance);
  const profile::TWindowLayout& layout = profile::WindowLayout();
  FHandle = CreateWindowExW(kWindowExStyle, kWindowClass, Wide(layout.Caption).c_str(),
                            kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!FHandle) throw std::runtime_error("the window could not be created");
  SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
  FDpi = GetDpiForWindow(FHandle);
  if (FDpi == 0) FDpi = 96;

  CreateControls();
  // The first control of the Tab key's round has the focus when the window first shows.
  FFocus = Control(profile::TabOrder().front());
  ApplyDpi(FDpi);
  PlaceOnScreen();
  CreateToolTips();

  FModel.SetCatalogue(&FCatalogue);
  FModel.SetListener([this](const profile::TFormChange& change) { ShowChange(change); });
  FShowing = false;

  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'S', kSaveCommand},
                  {FVIRTKEY | FCONTROL, 'O', kOpenCommand}};
  FAccelerators = CreateAcceleratorTableW(keys, 2);

  Guarded(FHandle, [this] { FormCreate(); });
}

TProfileWindow::~TProfileWindow() {
  // The controls tell of their end as they go; there is nothing for the model to hear.
  FShowing = true;
  FModel.SetListener(nullptr);
  // A reader may hold on to the objects after the window is gone.
  for (TWindowAccessible* object : {FAccessible, FListAccessible}) {
    if (!object) continue;
    object->Disconnect();
    object->Release();
  }
  if (FHandle) DestroyWindow(FHandle);
  if (FAccelerators) DestroyAcceleratorTable(FAccelerators);
  if (FFont) DeleteObject(FFont);
  if (FWarning) DestroyIcon(FWarning);
}

HWND TProfileWindow::Control(profile::TControl control) const {
  return FControls[IndexOf(control)];
}

HWND TProfileWindow::Control(std::string_view name) const {
  const std::optional<profile::TControl> control = profile::ControlNamed(name);
  if (!control) throw std::out_of_range("no control named " + std::string(name));
  return Control(*control);
}

TDialSpinEdit& TProfileWindow::Port() const {
  return *TDialSpinEdit::FromHandle(Control(profile::TControl::DSE1));
}

HWND TProfileWindow::ServerEdit() const {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  GetComboBoxInfo(Control(profile::TControl::ComboBox2), &info);
  return info.hwndItem;
}

void TProfileWindow::CreateControls() {
  using profile::TControlKind;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const auto layout = profile::FormLayout();
  FControls.assign(layout.size(), nullptr);

  // Windows visits controls with Tab in the order they were created: first the round of the Tab
  // key, then the labels and group boxes, which lie below them.
  std::vector<std::size_t> order;
  for (const profile::TControl name : profile::TabOrder()) order.push_back(IndexOf(name));
  // A group box paints its whole inside, so what lies in it must lie above it: the labels, then
  // the group boxes, the innermost first.
  std::vector<std::size_t> rest;
  for (std::size_t i = 0; i < layout.size(); ++i)
    if (std::find(order.begin(), order.end(), i) == order.end()) rest.push_back(i);
  auto depth = [](const profile::TControlLayout& control) {
    int levels = 0;
    for (std::optional<profile::TControl> parent = control.Parent; parent;
         parent = profile::Control(*parent).Parent)
      ++levels;
    return levels;
  };
  std::stable_sort(rest.begin(), rest.end(), [&](std::size_t a, std::size_t b) {
    const bool boxA = layout[a].Kind == TControlKind::GroupBox;
    const bool boxB = layout[b].Kind == TControlKind::GroupBox;
    if (boxA != boxB) return boxB;
    return boxA && depth(layout[a]) > depth(layout[b]);
  });
  order.insert(order.end(), rest.begin(), rest.end());

  for (const std::size_t i : order) {
    const profile::TControlLayout& control = layout[i];
    const bool tabStop = std::find(profile::TabOrder().begin(), profile::TabOrder().end(),
                                   control.Id) != profile::TabOrder().end();
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (control.Visible) style |= WS_VISIBLE;
    if (!control.Enabled) style |= WS_DISABLED;
    // Each control is a group of its own but the two radio buttons, between which the arrow
    // keys move; of those only the checked one is a tab stop.
    if (tabStop && (control.Kind != TControlKind::RadioButton ||
                    control.Id == profile::Encodings().front().Control))
      style |= WS_GROUP;
    if (tabStop && (control.Kind != TControlKind::RadioButton || control.Checked))
      style |= WS_TABSTOP;
    DWORD exStyle = 0;
    const wchar_t* className = L"STATIC";
    switch (control.Kind) {
      case TControlKind::Label:
        style |= SS_LEFT | SS_NOPREFIX;
        break;
      case TControlKind::Edit:
        className = L"EDIT";
        style |= ES_AUTOHSCROLL;
        exStyle |= WS_EX_CLIENTEDGE;
        break;
      case TControlKind::DropDownList:
        className = L"COMBOBOX";
        style |= CBS_DROPDOWNLIST | WS_VSCROLL;
        break;
      case TControlKind::DropDown:
        className = L"COMBOBOX";
        style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
        break;
      case TControlKind::RadioButton:
        className = L"BUTTON";
        style |= BS_AUTORADIOBUTTON;
        break;
      case TControlKind::GroupBox:
        className = L"BUTTON";
        style |= BS_GROUPBOX;
        break;
      case TControlKind::CheckListBox:
        // The entries live in the model; the list box draws them through the window and asks
        // it for the entry a typed character finds.
        className = L"LISTBOX";
        style |= LBS_OWNERDRAWFIXED | LBS_NODATA | LBS_WANTKEYBOARDINPUT | LBS_NOTIFY |
                 LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL;
        exStyle |= WS_EX_CLIENTEDGE;
        break;
      case TControlKind::Button:
        className = L"BUTTON";
        style |= BS_PUSHBUTTON;
        break;
      case TControlKind::SpinEdit: {
        const profile::TPortField& port = profile::PortField();
        FControls[i] =
            TDialSpinEdit::Create(FHandle, kFirstControlId + static_cast<int>(i), RECT{},
                                  profile::PortSpin(), port.Value, style, WS_EX_CLIENTEDGE);
        continue;
      }
    }
    FControls[i] = CreateWindowExW(
        exStyle, className, Wide(control.Caption).c_str(), style, 0, 0, 0, 0, FHandle,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)), instance, nullptr);
    if (control.Kind == TControlKind::RadioButton && control.Checked)
      SendMessageW(FControls[i], BM_SETCHECK, BST_CHECKED, 0);
  }

  // Text loaded from a file is never cut short, however long: a save would lose the rest.
  for (const profile::TControl name :
       {profile::TControl::Edit1, profile::TControl::Edit2, profile::TControl::Edit3}) {
    SendMessageW(Control(name), EM_SETLIMITTEXT, 0, 0);
    Subclass(Control(name), FieldProc);
  }
  SendMessageW(Control(profile::TControl::ComboBox2), CB_LIMITTEXT, 0, 0);
  Subclass(ServerEdit(), FieldProc);
  Subclass(Control(profile::TControl::CheckListBox1), ListProc);

  // The start message's mark sits inside its field, so nothing around it moves.
  FMessageMark =
      CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | SS_ICON | SS_REALSIZECONTROL | SS_NOTIFY, 0,
                      0, 0, 0, Control(profile::TControl::Edit2), nullptr, instance, nullptr);
}

void TProfileWindow::CreateToolTips() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  FToolTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, FHandle, nullptr, instance, nullptr);
  // Long hints wrap into lines instead of running across the screen.
  SendMessageW(FToolTip, TTM_SETMAXTIPWIDTH, 0, Scale(400, FDpi));
  auto add = [this](HWND control) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = FHandle;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(FToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  };
  using enum profile::TControl;
  for (const profile::TControl name :
       {Button3, Button4, ComboBox1, ComboBox2, Edit2, CheckListBox1})
    add(Control(name));
  add(ServerEdit());
  add(Port().DialButton());
  add(FMessageMark);
  // A disabled button gets no mouse messages; the window under it does.
  TTTOOLINFOW save{};
  save.cbSize = sizeof save;
  save.hwnd = FHandle;
  save.uId = kSaveHintTool;
  save.lpszText = LPSTR_TEXTCALLBACKW;
  GetWindowRect(Control(profile::TControl::Button3), &save.rect);
  MapWindowPoints(nullptr, FHandle, reinterpret_cast<POINT*>(&save.rect), 2);
  SendMessageW(FToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&save));
}

RECT TProfileWindow::ControlRect(std::size_t index) const {
  // Positions in the table are within the parent; every control here is the window's own child,
  // so the parents' places add up.
  const profile::TControlLayout& control = profile::FormLayout()[index];
  int left = control.Left;
  int top = control.Top;
  for (std::optional<profile::TControl> parent = control.Parent; parent;) {
    const profile::TControlLayout& outer = profile::Control(*parent);
    left += outer.Left;
    top += outer.Top;
    parent = outer.Parent;
  }
  return {Scale(left, FDpi) - FScroll.x, Scale(top, FDpi) - FScroll.y,
          Scale(left + control.Width, FDpi) - FScroll.x,
          Scale(top + control.Height, FDpi) - FScroll.y};
}

int TProfileWindow::ItemHeight() const {
  int height = Scale(kItemHeight, FDpi);
  if (const HDC dc = GetDC(FHandle)) {
    const HGDIOBJ old = SelectObject(dc, FFont);
    TEXTMETRICW metrics;
    if (GetTextMetricsW(dc, &metrics))
      height = std::max(height, static_cast<int>(metrics.tmHeight));
    SelectObject(dc, old);
    ReleaseDC(FHandle, dc);
  }
  return height;
}

int TProfileWindow::CheckBoxWidth() const {
  return ItemHeight() + Scale(2, FDpi);
}

void TProfileWindow::ApplyDpi(UINT dpi) {
  FDpi = dpi;
  const profile::TWindowLayout& layout = profile::WindowLayout();
  const HFONT font =
      CreateFontW(-Scale(layout.FontPixelHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                  DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                  DEFAULT_PITCH | FF_DONTCARE, Wide(layout.FontFace).c_str());
  for (HWND control : FControls)
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Every name is wider or narrower in the new font.
  FListExtent.SetFont(font);
  FListExtent.Reset(FModel.Channels(), &profile::TFormChannel::Name);
  if (FFont) DeleteObject(FFont);
  FFont = font;

  if (FWarning) DestroyIcon(FWarning);
  FWarning = nullptr;
  const int icon = ItemHeight() - Scale(2, dpi);
  // A copy of the size the rows need, taken from the system's own pictures of the icon.
  FWarning = static_cast<HICON>(
      CopyImage(LoadIconW(nullptr, IDI_WARNING), IMAGE_ICON, icon, icon, LR_COPYFROMRESOURCE));
  SendMessageW(FMessageMark, STM_SETICON, reinterpret_cast<WPARAM>(FWarning), 0);

  SendMessageW(Control(profile::TControl::CheckListBox1), LB_SETITEMHEIGHT, 0, ItemHeight());
  UpdateListExtent();
  FitToWorkArea();
  if (FToolTip) SendMessageW(FToolTip, TTM_SETMAXTIPWIDTH, 0, Scale(400, dpi));
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TProfileWindow::PlaceControls() {
  const auto layout = profile::FormLayout();
  const HDC dc = GetDC(FHandle);
  const HGDIOBJ old = SelectObject(dc, FFont);
  for (std::size_t i = 0; i < layout.size(); ++i) {
    RECT place = ControlRect(i);
    if (layout[i].Kind == profile::TControlKind::Label) {
      // Labels take the size of their text.
      const std::wstring caption = Wide(layout[i].Caption);
      RECT text{0, 0, 0, 0};
      DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
      place.right = place.left + text.right;
      place.bottom = place.top + text.bottom;
    } else if (layout[i].Kind == profile::TControlKind::DropDownList ||
               layout[i].Kind == profile::TControlKind::DropDown) {
      // A combo box's height takes its open list in; the closed field sizes itself to the font.
      place.bottom = place.top + Scale(200, FDpi);
    }
    MoveWindow(FControls[i], place.left, place.top, place.right - place.left,
               place.bottom - place.top, FALSE);
  }
  SelectObject(dc, old);
  ReleaseDC(FHandle, dc);
  MarkStartMessage();
  if (FToolTip) {
    // The disabled save button's hint is tied to a place on the window, which scrolls.
    TTTOOLINFOW save{};
    save.cbSize = sizeof save;
    save.hwnd = FHandle;
    save.uId = kSaveHintTool;
    GetWindowRect(Control(profile::TControl::Button3), &save.rect);
    MapWindowPoints(nullptr, FHandle, reinterpret_cast<POINT*>(&save.rect), 2);
    SendMessageW(FToolTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&save));
  }
}

void TProfileWindow::FitToWorkArea() {
  const profile::TWindowLayout& layout = profile::WindowLayout();
  const RECT work = WorkArea(MonitorFromWindow(FHandle, MONITOR_DEFAULTTOPRIMARY));
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, kWindowExStyle, FDpi);
  const SIZE frameSize{frame.right - frame.left, frame.bottom - frame.top};
  const int bar = GetSystemMetricsForDpi(SM_CXVSCROLL, FDpi);
  const int barAcross = GetSystemMetricsForDpi(SM_CYHSCROLL, FDpi);
  // The layout counts pixels at 96 dots per inch: the screen is measured in the same units,
  // its room rounded down and the frame and the scroll bar rounded up, so that the window
  // scaled back never outgrows the screen.
  const int dpi = static_cast<int>(FDpi);
  auto down = [dpi](int pixels) { return pixels * 96 / dpi; };
  auto up = [dpi](int pixels) { return (pixels * 96 + dpi - 1) / dpi; };
  const profile::TClientFit fit =
      profile::FitClient({0, 0, down(work.right - work.left), down(work.bottom - work.top)},
                         up(frameSize.cx), up(frameSize.cy), up(std::max(bar, barAcross)));
  const SIZE form{Scale(layout.ClientWidth, FDpi), Scale(layout.ClientHeight, FDpi)};
  const SIZE client{std::min<LONG>(Scale(fit.Width, FDpi),
                                   std::max<LONG>(1, work.right - work.left - frameSize.cx)),
                    std::min<LONG>(Scale(fit.Height, FDpi),
                                   std::max<LONG>(1, work.bottom - work.top - frameSize.cy))};
  SetWindowPos(FHandle, nullptr, 0, 0, client.cx + frameSize.cx, client.cy + frameSize.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A scroll bar takes its room from the client area across it.
  FView = {client.cx - (fit.VerticalScroll ? bar : 0),
           client.cy - (fit.HorizontalScroll ? barAcross : 0)};
  // A page as large as the form hides the bar.
  SCROLLINFO across{
      sizeof across, SIF_RANGE | SIF_PAGE, 0, form.cx - 1, static_cast<UINT>(FView.cx), 0, 0};
  SetScrollInfo(FHandle, SB_HORZ, &across, FALSE);
  SCROLLINFO along{
      sizeof along, SIF_RANGE | SIF_PAGE, 0, form.cy - 1, static_cast<UINT>(FView.cy), 0, 0};
  SetScrollInfo(FHandle, SB_VERT, &along, FALSE);
  const POINT kept = FScroll;
  FScroll = {-1, -1};
  ScrollTo(kept.x, kept.y);
}

void TProfileWindow::ScrollTo(int x, int y) {
  const profile::TWindowLayout& layout = profile::WindowLayout();
  x = std::clamp(x, 0, std::max(0, Scale(layout.ClientWidth, FDpi) - static_cast<int>(FView.cx)));
  y = std::clamp(y, 0, std::max(0, Scale(layout.ClientHeight, FDpi) - static_cast<int>(FView.cy)));
  if (x == FScroll.x && y == FScroll.y) return;
  FScroll = {x, y};
  SCROLLINFO position{sizeof position, SIF_POS, 0, 0, 0, x, 0};
  SetScrollInfo(FHandle, SB_HORZ, &position, TRUE);
  position.nPos = y;
  SetScrollInfo(FHandle, SB_VERT, &position, TRUE);
  PlaceControls();
  RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TProfileWindow::ScrollBy(int bar, int code, int wheelLines) {
  const bool vertical = bar == SB_VERT;
  const int page = vertical ? FView.cy : FView.cx;
  const int line = ItemHeight();
  int at = vertical ? FScroll.y : FScroll.x;
  switch (code) {
    case SB_LINEUP:
      at -= line;
      break;
    case SB_LINEDOWN:
      at += line;
      break;
    case SB_PAGEUP:
      at -= page;
      break;
    case SB_PAGEDOWN:
      at += page;
      break;
    case SB_TOP:
      at = 0;
      break;
    case SB_BOTTOM:
      at = INT_MAX / 2;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(FHandle, bar, &info);
      at = info.nTrackPos;
      break;
    }
    default:
      at += wheelLines * line;
      break;
  }
  if (vertical)
    ScrollTo(FScroll.x, at);
  else
    ScrollTo(at, FScroll.y);
}

LRESULT TProfileWindow::AnswerAccessibility(WPARAM wParam, LPARAM lParam) {
  if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT))
    return DefWindowProcW(FHandle, WM_GETOBJECT, wParam, lParam);
  if (!FAccessible) {
    using profile::TControlKind;
    std::vector<TFormSource::TControl> controls;
    const auto layout = profile::FormLayout();
    for (std::size_t i = 0; i < layout.size(); ++i) {
      const profile::TControlLayout& control = layout[i];
      std::string_view name = control.Caption;
      for (const profile::TControlName& named : profile::ControlNames())
        if (named.Control == control.Id && named.NamedBy)
          name = profile::Control(*named.NamedBy).Caption;
      long role = ROLE_SYSTEM_CLIENT;
      switch (control.Kind) {
        case TControlKind::Label:
          role = ROLE_SYSTEM_STATICTEXT;
          break;
        case TControlKind::Edit:
          role = ROLE_SYSTEM_TEXT;
          break;
        case TControlKind::DropDownList:
        case TControlKind::DropDown:
          role = ROLE_SYSTEM_COMBOBOX;
          break;
        case TControlKind::RadioButton:
          role = ROLE_SYSTEM_RADIOBUTTON;
          break;
        case TControlKind::GroupBox:
          role = ROLE_SYSTEM_GROUPING;
          break;
        case TControlKind::CheckListBox:
          role = ROLE_SYSTEM_LIST;
          break;
        case TControlKind::Button:
          role = ROLE_SYSTEM_PUSHBUTTON;
          break;
        case TControlKind::SpinEdit:
          role = ROLE_SYSTEM_SPINBUTTON;
          break;
      }
      controls.push_back({FControls[i], Wide(name), role});
    }
    // The object crosses to the reader's process through COM, which this thread may not have
    // started yet; it stays on for the window's life.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com) && com != RPC_E_CHANGED_MODE) return 0;
    FAccessible =
        new TWindowAccessible(std::make_unique<TFormSource>(FHandle, std::move(controls)));
  }
  return LresultFromObject(IID_IAccessible, wParam, FAccessible);
}

LRESULT TProfileWindow::AnswerListAccessibility(WPARAM wParam, LPARAM lParam) {
  const HWND list = Control(profile::TControl::CheckListBox1);
  if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT))
    return CallOriginal(list, WM_GETOBJECT, wParam, lParam);
  if (!FListAccessible) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com) && com != RPC_E_CHANGED_MODE) return 0;
    FListAccessible = new TWindowAccessible(std::make_unique<TChannelListSource>(
        list, Wide(profile::Control(profile::TControl::GroupBox1).Caption), FModel));
  }
  return LresultFromObject(IID_IAccessible, wParam, FListAccessible);
}

void TProfileWindow::ShowFocus() {
  HWND control = GetFocus();
  if (!control || !IsChild(FHandle, control)) return;
  // The edit inside a combo box or the port field scrolls with the control it is part of.
  while (GetParent(control) != FHandle) control = GetParent(control);
  RECT place;
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, FHandle, reinterpret_cast<POINT*>(&place), 2);
  const int margin = Scale(8, FDpi);
  auto into = [margin](int at, int first, int last, int view) {
    if (last + margin > view) at += last + margin - view;
    if (first - margin < 0) at += first - margin;
    return at;
  };
  ScrollTo(into(FScroll.x, place.left, place.right, FView.cx),
           into(FScroll.y, place.top, place.bottom, FView.cy));
}

void TProfileWindow::PlaceOnScreen() {
  const profile::TWindowLayout& layout = profile::WindowLayout();
  const POINT designed{Scale(layout.Left, FDpi), Scale(layout.Top, FDpi)};
  // The screen the window is designed for decides its size.
  SetWindowPos(FHandle, nullptr, designed.x, designed.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  FitToWorkArea();
  const RECT work = WorkArea(MonitorFromPoint(designed, MONITOR_DEFAULTTOPRIMARY));
  RECT outer;
  GetWindowRect(FHandle, &outer);
  const profile::TScreenPoint place = profile::FitOnScreen(
      {work.left, work.top, work.right - work.left, work.bottom - work.top},
      outer.right - outer.left, outer.bottom - outer.top, {designed.x, designed.y});
  SetWindowPos(FHandle, nullptr, place.X, place.Y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- messages

bool TProfileWindow::PreTranslate(MSG& msg) {
  if (!FHandle) return false;
  if (msg.hwnd == FHandle || IsChild(FHandle, msg.hwnd)) {
    // The tool tips learn of the pointer here rather than by subclassing every control.
    if (FToolTip && msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
      SendMessageW(FToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    if (FAccelerators && TranslateAcceleratorW(FHandle, FAccelerators, &msg)) return true;
    const bool handled = IsDialogMessageW(FHandle, &msg) != FALSE;
    // Tab, the arrows and a label's key may move the focus to a control scrolled out of view.
    if (handled && msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ShowFocus();
    return handled;
  }
  return false;
}

LRESULT CALLBACK TProfileWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  auto* self = reinterpret_cast<TProfileWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->FHandle = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // No exception may leave through the system's frames.
  LRESULT result = 0;
  Guarded(window, [&] { result = self->Message(message, wParam, lParam); });
  return result;
}

LRESULT TProfileWindow::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NOTIFY:
      Notify(*reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      item->itemHeight = static_cast<UINT>(ItemHeight());
      return TRUE;
    }
    case WM_DRAWITEM:
      DrawChannel(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_CHARTOITEM:
      if (reinterpret_cast<HWND>(lParam) == Control(profile::TControl::CheckListBox1))
        return TypeAhead(reinterpret_cast<HWND>(lParam), static_cast<wchar_t>(LOWORD(wParam)));
      return -1;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Labels, radio buttons and group boxes stand on the window's own face.
      const auto dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
      // The system would give the focus to the window itself when it comes back from a box or
      // a dialog, where no key reaches a control: the control that had it gets it back.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(FHandle, focus)) FFocus = focus;
        return 0;
      }
      if (HIWORD(wParam)) return 0;  // minimised
      if (!FFocus || !IsWindow(FFocus) || !IsWindowEnabled(FFocus) || !IsWindowVisible(FFocus))
        FFocus = GetNextDlgTabItem(FHandle, nullptr, FALSE);
      SetFocus(FFocus);
      return 0;
    case WM_GETOBJECT:
      return AnswerAccessibility(wParam, lParam);
    case WM_DROPFILES:
      DropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(FHandle, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ApplyDpi(HIWORD(wParam));
      // The window grows or shrinks with the scale; it stays whole on its screen.
      RECT outer;
      GetWindowRect(FHandle, &outer);
      const RECT work = WorkArea(MonitorFromWindow(FHandle, MONITOR_DEFAULTTOPRIMARY));
      const profile::TScreenPoint place = profile::FitOnScreen(
          {work.left, work.top, work.right - work.left, work.bottom - work.top},
          outer.right - outer.left, outer.bottom - outer.top, {outer.left, outer.top});
      SetWindowPos(FHandle, nullptr, place.X, place.Y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      // Only the window's own scroll bars; a control's come with its handle.
      if (lParam != 0) return DefWindowProcW(FHandle, message, wParam, lParam);
      ScrollBy(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL: {
      UINT lines = 3;
      SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
      if (lines == WHEEL_PAGESCROLL) lines = 1;
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      ScrollBy(SB_VERT, -1, -notches * static_cast<int>(lines));
      return 0;
    }
    case WM_DESTROY:
      if (FSetup.QuitOnClose) PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(FHandle, message, wParam, lParam);
  }
}

void TProfileWindow::Command(int id, int code, HWND /*control*/) {
  // What the window draws from the model raises the same notifications; the model has it.
  if (FShowing) return;
  if (id == kSaveCommand) {
    if (IsWindowEnabled(Control(profile::TControl::Button3))) Button3Click();
    return;
  }
  if (id == kOpenCommand) {
    Button4Click();
    return;
  }
  const auto layout = profile::FormLayout();
  if (id < kFirstControlId || id >= kFirstControlId + static_cast<int>(layout.size())) return;
  const profile::TControl name = layout[static_cast<std::size_t>(id - kFirstControlId)].Id;
  if (code == BN_CLICKED) {
    if (name == profile::TControl::Button1)
      Button1Click();
    else if (name == profile::TControl::Button2)
      Button2Click();
    else if (name == profile::TControl::Button3)
      Button3Click();
    else if (name == profile::TControl::Button4)
      Button4Click();
    else if (std::ranges::any_of(profile::Encodings(), [&](const profile::TEncodingRow& row) {
               return row.Control == name;
             }))
      ChooseCheckedEncoding();
  } else if (code == EN_CHANGE) {
    if (name == profile::TControl::Edit1)
      Edit1Change();
    else if (name == profile::TControl::Edit2)
      FModel.SetMessage(U16(WindowText(Control(profile::TControl::Edit2))));
    else if (name == profile::TControl::DSE1)
      FModel.SetPort(Port().Text());
  } else if (code == CBN_EDITCHANGE) {
    if (name == profile::TControl::ComboBox2)
      FModel.SetServer(U16(WindowText(Control(profile::TControl::ComboBox2))));
  } else if (code == CBN_SELCHANGE) {
    // Only a pick by the user raises this; a selection made in code does not.
    if (name == profile::TControl::ComboBox1) {
      ComboBox1Change();
    } else if (name == profile::TControl::ComboBox3) {
      FModel.SetStartEntry(static_cast<int>(
          SendMessageW(Control(profile::TControl::ComboBox3), CB_GETCURSEL, 0, 0)));
    } else if (name == profile::TControl::ComboBox2) {
      // The field's text follows the pick only after this notification.
      const HWND servers = Control(profile::TControl::ComboBox2);
      const int picked = static_cast<int>(SendMessageW(servers, CB_GETCURSEL, 0, 0));
      if (picked >= 0) FModel.SetServer(U16(ComboText(servers, picked)));
    }
  }
}

void TProfileWindow::Notify(const NMHDR& header) {
  if (header.hwndFrom != FToolTip || header.code != TTN_GETDISPINFOW) return;
  auto& info = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
  const HWND control = header.idFrom == kSaveHintTool ? Control(profile::TControl::Button3)
                                                      : reinterpret_cast<HWND>(header.idFrom);
  FHintBuffer = HintOf(control, FHoverItem);
  info.lpszText = FHintBuffer.data();
  info.hinst = nullptr;
}

std::wstring TProfileWindow::HintOf(HWND control, int item) const {
  if (control == Control(profile::TControl::Button3)) {
    return Wide(FModel.Readiness().Hint);
  }
  if (control == Control(profile::TControl::Button4)) return Wide(profile::LoadButtonHint);
  if (control == Port().DialButton()) return Wide(profile::DialHint);
  if (control == Control(profile::TControl::ComboBox1) ||
      control == Control(profile::TControl::ComboBox2) || control == ServerEdit())
    return FCatalogueHint;
  if (control == Control(profile::TControl::Edit2) || control == FMessageMark) return FMessageHint;
  if (control == Control(profile::TControl::CheckListBox1)) {
    // An entry's warning speaks first; elsewhere, and over entries without one, the list's keys.
    if (item >= 0) {
      const std::string mark = FModel.ChannelMarkText(static_cast<std::size_t>(item));
      if (!mark.empty()) return Wide(mark);
    }
    return Wide(profile::ChannelListHint);
  }
  return {};
}

bool TProfileWindow::Checked(int item) const {
  const std::vector<profile::TFormChannel>& channels = FModel.Channels();
  return item >= 0 && static_cast<std::size_t>(item) < channels.size() &&
         channels[static_cast<std::size_t>(item)].AutoConnect;
}

void TProfileWindow::UpdateListExtent() {
  // Room for the check box, a warning mark and the widest name: the list scrolls sideways
  // when that is wider than the list.
  const int widest = FListExtent.Widest();
  const int extent = widest > 0 ? CheckBoxWidth() + ItemHeight() + widest + Scale(2, FDpi) : 0;
  SendMessageW(Control(profile::TControl::CheckListBox1), LB_SETHORIZONTALEXTENT,
               static_cast<WPARAM>(extent), 0);
}

}  // namespace win32
