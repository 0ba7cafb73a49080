#include "win32/DialSpinEdit.h"

#include <windows.h>

#include <commctrl.h>
#include <imm.h>
#include <windowsx.h>

#include <memory>
#include <optional>

#include "rtl/Locale.h"
#include "win32/Controls.h"
#include "win32/Dialogs.h"
#include "win32/WinText.h"

namespace win32 {

namespace {

// The edit's own window procedure, which this class extends.
WNDPROC gEditProc = nullptr;

// Widths of the arrows and of the dial button at 96 dots per inch.
constexpr int kUpDownWidth = 15;
constexpr int kDialWidth = 9;

}  // namespace

void TDialSpinEdit::Register(HINSTANCE instance) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, ClassName, &existing)) return;

  WNDCLASSEXW edit{};
  edit.cbSize = sizeof edit;
  GetClassInfoExW(nullptr, L"EDIT", &edit);
  gEditProc = edit.lpfnWndProc;
  WNDCLASSEXW spin = edit;
  spin.cbSize = sizeof spin;
  spin.hInstance = instance;
  spin.lpszClassName = ClassName;
  spin.lpfnWndProc = EditProc;
  // Not the edit's CS_PARENTDC: a window drawing through its parent's clipping draws over its
  // own children, and every focus change, caret move or typed character of the edit would paint
  // over the arrows and the dial.
  spin.style &= ~static_cast<UINT>(CS_GLOBALCLASS | CS_PARENTDC);
  RegisterClassExW(&spin);

  WNDCLASSEXW dial{};
  dial.cbSize = sizeof dial;
  dial.style = CS_HREDRAW | CS_VREDRAW;
  dial.lpfnWndProc = DialProc;
  dial.hInstance = instance;
  dial.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  dial.lpszClassName = DialClassName;
  RegisterClassExW(&dial);
}

HWND TDialSpinEdit::Create(HWND parent, int id, const RECT& place,
                           const dialspin::TSpinValue& model, std::int64_t value, DWORD style,
                           DWORD exStyle) {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  Register(instance);
  // Multi-line, so the text rectangle can end before the arrows; the filter refuses the line
  // break that a multi-line edit would take.
  const HWND window = CreateWindowExW(
      exStyle, ClassName, L"", style | WS_CHILD | ES_MULTILINE | ES_RIGHT | WS_CLIPCHILDREN,
      place.left, place.top, place.right - place.left, place.bottom - place.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (TDialSpinEdit* spin = FromHandle(window)) {
    spin->FModel = model;
    spin->SetValue(value);
  }
  return window;
}

TDialSpinEdit* TDialSpinEdit::FromHandle(HWND window) {
  wchar_t name[32] = {};
  if (!window || !GetClassNameW(window, name, 32) || std::wstring_view(name) != ClassName)
    return nullptr;
  return reinterpret_cast<TDialSpinEdit*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

std::u16string TDialSpinEdit::Text() const {
  return U16(WindowText(FHandle));
}

std::int64_t TDialSpinEdit::Value() const {
  return FModel.Value(Text());
}

void TDialSpinEdit::SetValue(std::int64_t value) {
  SetWindowTextIfChanged(FHandle, Wide(FModel.Format(value)));
}

bool TDialSpinEdit::ReadOnly() const {
  return (GetWindowLongW(FHandle, GWL_STYLE) & ES_READONLY) != 0;
}

void TDialSpinEdit::SetReadOnly(bool value) {
  SendMessageW(FHandle, EM_SETREADONLY, value, 0);
}

UINT TDialSpinEdit::Dpi() const {
  const UINT dpi = GetDpiForWindow(FHandle);
  return dpi ? dpi : 96;
}

std::size_t TDialSpinEdit::InsertAt() const {
  DWORD start = 0;
  SendMessageW(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  return start;
}

void TDialSpinEdit::Step(bool up) {
  if (ReadOnly()) {
    AlertSound();
    return;
  }
  SetValue(FModel.Step(Value(), up));
}

void TDialSpinEdit::Wheel(int delta) {
  // A notch is one arrow step; finer wheels add up to notches.
  FWheelRemainder += delta;
  while (FWheelRemainder >= WHEEL_DELTA || FWheelRemainder <= -WHEEL_DELTA) {
    const bool up = FWheelRemainder > 0;
    FWheelRemainder += up ? -WHEEL_DELTA : WHEEL_DELTA;
    Step(up);
  }
}

void TDialSpinEdit::CreateChildren() {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(FHandle, GWLP_HINSTANCE));
  // The arrows only report clicks: no partner window, and their position never moves.
  FUpDown = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, FHandle,
                            nullptr, instance, nullptr);
  SendMessageW(FUpDown, UDM_SETRANGE32, static_cast<WPARAM>(-32768), 32767);
  // The arrows would turn the wheel into whole notches of their own and drop the rest.
  Subclass(FUpDown, UpDownProc);
  FDialButton = CreateWindowExW(0, DialClassName, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                FHandle, nullptr, instance, nullptr);
  SetWindowLongPtrW(FDialButton, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void TDialSpinEdit::LayoutChildren() {
  if (!FUpDown || !FDialButton) return;
  RECT client;
  GetClientRect(FHandle, &client);
  const UINT dpi = Dpi();
  const int upDownWidth = Scale(kUpDownWidth, dpi);
  const int dialWidth = Scale(kDialWidth, dpi);
  const int width = client.right;
  const int height = client.bottom;
  // The dial button against the right edge over the full height, the arrows directly left of it,
  // and the text ending two pixels before the arrows.
  MoveWindow(FDialButton, width - dialWidth, 0, dialWidth, height, TRUE);
  MoveWindow(FUpDown, width - dialWidth - upDownWidth, 0, upDownWidth, height, TRUE);
  RECT text{0, 0, std::max(0L, static_cast<LONG>(width - upDownWidth - dialWidth - 2)),
            static_cast<LONG>(height + 1)};
  Base(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&text));
  InvalidateRect(FHandle, nullptr, TRUE);
}

LRESULT TDialSpinEdit::Base(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(gEditProc, FHandle, message, wParam, lParam);
}

LRESULT CALLBACK TDialSpinEdit::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* spin = reinterpret_cast<TDialSpinEdit*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE && !spin) {
    // Owned through the window: released in WM_NCDESTROY, the window's last message.
    auto owned = std::unique_ptr<TDialSpinEdit>(new TDialSpinEdit(window));
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owned.release()));
    spin = reinterpret_cast<TDialSpinEdit*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (!spin) return CallWindowProcW(gEditProc, window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    const std::unique_ptr<TDialSpinEdit> owned(spin);
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return CallWindowProcW(gEditProc, window, message, wParam, lParam);
  }
  return spin->Handle(message, wParam, lParam);
}

LRESULT TDialSpinEdit::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = Base(message, wParam, lParam);
      // -1 refuses the window; the edits of the system answer 0 or 1 otherwise.
      if (result != -1) {
        // The field takes no double-byte character, and an input method left on would commit
        // full-width digits that it refuses: no input context here, so the input method is off
        // while the field has the focus and on again in the next field.
        ImmAssociateContext(FHandle, nullptr);
        CreateChildren();
        LayoutChildren();
      }
      return result;
    }
    case WM_DESTROY:
      // The children go with the window; nothing of theirs may reach a half-destroyed field.
      if (FDialButton) SetWindowLongPtrW(FDialButton, GWLP_USERDATA, 0);
      FUpDown = nullptr;
      FDialButton = nullptr;
      return Base(message, wParam, lParam);
    case WM_SIZE:
    case WM_SETFONT: {
      const LRESULT result = Base(message, wParam, lParam);
      LayoutChildren();
      return result;
    }
    case WM_GETDLGCODE: {
      // The arrows step the value and characters are typed; Tab and Esc belong to the window.
      // Enter comes in, to be refused like any other line break.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
        return DLGC_WANTMESSAGE | DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    }
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN) {
        Step(wParam == VK_UP);
        return 0;
      }
      return Base(message, wParam, lParam);
    case WM_CHAR: {
      const char key = dialspin::TSpinValue::ByteOf(static_cast<char16_t>(wParam));
      if (!FModel.AcceptsChar(key, InsertAt(), rtl::FormatSettings().DecimalSeparator)) {
        AlertSound();
        return 0;
      }
      return Base(message, wParam, lParam);
    }
    case WM_SETTEXT: {
      const LRESULT result = Base(message, wParam, lParam);
      // A multi-line edit keeps quiet about text set by a program, so the owner would hear of
      // typing but never of the arrows, the keys, the dial or the wheel. The field is a one-line
      // edit to its owner, and tells of every change as one does.
      if (result)
        SendMessageW(GetParent(FHandle), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(FHandle), EN_CHANGE),
                     reinterpret_cast<LPARAM>(FHandle));
      return result;
    }
    case WM_CUT:
      return EditingAllowed() ? Base(message, wParam, lParam) : 0;
    case WM_PASTE: {
      if (!EditingAllowed()) return 0;
      const std::optional<std::wstring> pasted = ClipboardText(FHandle);
      if (!pasted) return 0;
      if (!FModel.PasteAllowed(U16(*pasted), InsertAt(), rtl::FormatSettings().DecimalSeparator)) {
        AlertSound();
        return 0;
      }
      return Base(message, wParam, lParam);
    }
    case WM_SETFOCUS: {
      const LRESULT result = Base(message, wParam, lParam);
      // Not when a left click brought the focus: the click places the caret itself.
      if (FAutoSelect && !(GetKeyState(VK_LBUTTON) & 0x8000)) Base(EM_SETSEL, 0, -1);
      return result;
    }
    case WM_KILLFOCUS: {
      const LRESULT result = Base(message, wParam, lParam);
      // A value within the limits keeps its text exactly as typed (+5, 007).
      const std::int64_t value = Value();
      if (FModel.ClampValue(value) != value) SetValue(FModel.ClampValue(value));
      return result;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == FUpDown && header->code == UDN_DELTAPOS) {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        Step(change->iDelta > 0);
        // The position stays where it is, so a held arrow never reaches an end of its range.
        return 1;
      }
      return Base(message, wParam, lParam);
    }
    case WM_PAINT:
    case WM_NCPAINT: {
      // The system's edit, themed, redraws its whole face and frame on focus changes and as text
      // is typed or set, arrows and dial included: they are drawn again over it, at once.
      const LRESULT result = Base(message, wParam, lParam);
      for (const HWND child : {FUpDown, FDialButton})
        if (child)
          RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return result;
    }
    case WM_DPICHANGED_AFTERPARENT:
      LayoutChildren();
      return 0;
    case WM_MOUSEWHEEL:
      // Here with the focus, or up from the dial or the arrows under the pointer. It ends here:
      // as a multi-line edit, the field would scroll its one line.
      Wheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    default:
      return Base(message, wParam, lParam);
  }
}

LRESULT CALLBACK TDialSpinEdit::UpDownProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  if (message == WM_MOUSEWHEEL) return SendMessageW(GetParent(window), message, wParam, lParam);
  return CallOriginal(window, message, wParam, lParam);
}

// ---- the dial button

LRESULT CALLBACK TDialSpinEdit::DialProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* spin = reinterpret_cast<TDialSpinEdit*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!spin) return DefWindowProcW(window, message, wParam, lParam);
  return spin->DialMessage(window, message, wParam, lParam);
}

void TDialSpinEdit::ReleaseDial() {
  if (!FDialPressed) return;
  FDialPressed = false;
  InvalidateRect(FDialButton, nullptr, TRUE);
  if (GetCapture() == FDialButton) ReleaseCapture();
}

LRESULT TDialSpinEdit::DialMessage(HWND dial, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      if (ReadOnly()) return 0;
      FDialLastY = GET_Y_LPARAM(lParam);
      FDialPressed = true;
      // The drag goes on outside the button; a lost capture ends it.
      SetCapture(dial);
      SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
      InvalidateRect(dial, nullptr, TRUE);
      return 0;
    case WM_MOUSEMOVE:
      if ((wParam & MK_LBUTTON) && FDialPressed) {
        const int y = GET_Y_LPARAM(lParam);
        SetValue(FModel.Dial(Value(), static_cast<std::int64_t>(y) - FDialLastY));
        FDialLastY = y;
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      ReleaseDial();
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != dial && FDialPressed) {
        FDialPressed = false;
        InvalidateRect(dial, nullptr, TRUE);
      }
      return 0;
    case WM_SETCURSOR:
      if (FDialPressed) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
        return TRUE;
      }
      return DefWindowProcW(dial, message, wParam, lParam);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(dial, &paint);
      PaintDial(dial, dc);
      EndPaint(dial, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(dial, message, wParam, lParam);
  }
}

void TDialSpinEdit::PaintDial(HWND dial, HDC dc) const {
  RECT area;
  GetClientRect(dial, &area);
  DrawDial(dc, area, FDialPressed, Dpi());
}

void DrawDial(HDC dc, const RECT& area, bool pressed, UINT dpi) {
  RECT face = area;
  FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &face, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);

  // A small diamond, one pixel lower right while pressed; drawn at the screen's scale. The line
  // grows only by whole pixels, or at 144 dots per inch lines of two fill the diamond.
  const int shift = pressed ? 1 : 0;
  const int penWidth = std::max(1, static_cast<int>(dpi / 96));
  const HPEN pen = CreatePen(PS_SOLID, penWidth, GetSysColor(COLOR_WINDOWTEXT));
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  const POINT corners[] = {{4, 6}, {6, 8}, {4, 10}, {2, 8}, {4, 6}};
  POINT scaled[5];
  for (int i = 0; i < 5; ++i)
    scaled[i] = {area.left + Scale(corners[i].x + shift, dpi),
                 area.top + Scale(corners[i].y + shift, dpi)};
  Polyline(dc, scaled, 5);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

}  // namespace win32
