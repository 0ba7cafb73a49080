// What the window offers beyond its buttons: check marks drawn in the channel list, its reorder
// by mouse and keys, Delete, the marks on names and on a start message that IRC servers would
// cut or clients send differently, one line kept of pasted text, and a dropped file. None of it
// changes what a save writes apart from the order the user gives the channels.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "profile/Encodings.h"
#include "profile/Marks.h"
#include "profile/Texts.h"
#include "rtl/Utf16.h"
#include "win32/Controls.h"
#include "win32/ProfileWindow.h"
#include "win32/WinText.h"

namespace win32 {

void TProfileWindow::ChooseCheckedEncoding() {
  for (const profile::TEncodingRow& row : profile::Encodings())
    if (SendMessageW(Control(row.Control), BM_GETCHECK, 0, 0) == BST_CHECKED)
      FModel.SetEncoding(row.Encoding);
}

void TProfileWindow::EncodingChanged() {
  // Only the checked radio button is a tab stop; a click still moves the focus to either.
  for (const profile::TEncodingRow& row : profile::Encodings()) {
    const HWND button = Control(row.Control);
    const LONG style = GetWindowLongW(button, GWL_STYLE);
    const bool checked = SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
    SetWindowLongW(button, GWL_STYLE, checked ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
  // The marks depend on the encoding.
  InvalidateRect(Control(profile::TControl::CheckListBox1), nullptr, FALSE);
  MarkStartMessage();
}

void TProfileWindow::MarkStartMessage() {
  FMessageHint = Wide(FModel.MessageMarkText());
  const bool marked = !FMessageHint.empty();
  const HWND edit = Control(profile::TControl::Edit2);
  RECT client;
  GetClientRect(edit, &client);
  const int size = ItemHeight() - Scale(2, FDpi);
  const int gap = Scale(2, FDpi);
  MoveWindow(FMessageMark, client.right - size - gap, (client.bottom - size) / 2, size, size, TRUE);
  ShowWindow(FMessageMark, marked ? SW_SHOWNA : SW_HIDE);
  // The text stops short of the mark.
  SendMessageW(edit, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, marked ? size + 2 * gap : 0));
}

// ---- the channel list

void TProfileWindow::DrawChannel(const DRAWITEMSTRUCT& item) {
  if (item.CtlType != ODT_LISTBOX) return;
  const HDC dc = item.hDC;
  RECT row = item.rcItem;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(dc, &row, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= FModel.Channels().size()) {
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &row);
    return;
  }
  const int index = static_cast<int>(item.itemID);
  const int height = row.bottom - row.top;
  const int box = height - Scale(2, FDpi);
  const int inset = Scale(1, FDpi);

  RECT check{row.left + inset, row.top + (height - box) / 2, row.left + inset + box,
             row.top + (height - box) / 2 + box};
  DrawFrameControl(dc, &check, DFC_BUTTON,
                   DFCS_BUTTONCHECK | DFCS_FLAT | (Checked(index) ? DFCS_CHECKED : 0));
  int textLeft = row.left + CheckBoxWidth();

  const std::u16string& channel = FModel.Channels()[item.itemID].Name;
  if (FModel.ChannelMarked(item.itemID) && FWarning) {
    DrawIconEx(dc, textLeft, row.top + (height - box) / 2, FWarning, box, box, 0, nullptr,
               DI_NORMAL);
    textLeft += box + Scale(2, FDpi);
  }
  RECT text{textLeft, row.top, row.right, row.bottom};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const std::wstring name = Wide(channel);
  DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &row);
}

void TProfileWindow::MoveSelectedChannel(int delta) {
  const int selected =
      static_cast<int>(SendMessageW(Control(profile::TControl::CheckListBox1), LB_GETCURSEL, 0, 0));
  if (selected >= 0) FModel.MoveChannel(selected, selected + delta);
}

int TProfileWindow::TypeAhead(HWND list, wchar_t typed) {
  // As a list box of strings finds entries: the characters typed in quick succession are the
  // start of the name sought, letter case ignored, from the entry with the caret on; a first
  // character, or the same one again, looks from the next entry, stepping through those it starts.
  if (typed < L' ') return -1;  // Backspace and its kind find nothing
  const auto now = static_cast<DWORD>(GetMessageTime());
  if (now - FTypedAt > GetDoubleClickTime()) FTyped.clear();
  FTypedAt = now;
  FTyped += typed;
  const bool stepping = FTyped.find_first_not_of(FTyped.front()) == std::wstring::npos;
  const std::wstring_view sought =
      stepping ? std::wstring_view(FTyped).substr(0, 1) : std::wstring_view(FTyped);
  const std::vector<profile::TFormChannel>& channels = FModel.Channels();
  const int count = static_cast<int>(channels.size());
  int caret = static_cast<int>(SendMessageW(list, LB_GETCARETINDEX, 0, 0));
  if (caret < 0 || caret >= count) caret = -1;
  const int from = stepping ? caret + 1 : std::max(caret, 0);
  for (int step = 0; step < count; ++step) {
    const int item = (from + step) % count;
    const std::u16string_view name = channels[static_cast<std::size_t>(item)].Name;
    if (name.size() < sought.size()) continue;
    const std::wstring start = Wide(name.substr(0, sought.size()));
    if (CompareStringOrdinal(start.data(), static_cast<int>(start.size()), sought.data(),
                             static_cast<int>(sought.size()), TRUE) == CSTR_EQUAL)
      return item;
  }
  // Nothing starts so: the caret stays where it is.
  return -2;
}

LRESULT CALLBACK TProfileWindow::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The list is the window's own child; the window keeps itself in its user data.
  auto* self =
      reinterpret_cast<TProfileWindow*>(GetWindowLongPtrW(GetParent(window), GWLP_USERDATA));
  if (!self) return CallOriginal(window, message, wParam, lParam);
  LRESULT result = 0;
  Guarded(window, [&] { result = self->ListMessage(window, message, wParam, lParam); });
  return result;
}

LRESULT TProfileWindow::ListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  // The entry under a point of the client area, or -1. Not LB_ITEMFROMPOINT: it answers in 16
  // bits, and a file may hold more channels than that. The rows have one height, so the entry
  // follows from the first one shown.
  auto itemAt = [this, list](LPARAM point) {
    const POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    RECT client;
    GetClientRect(list, &client);
    const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    if (!PtInRect(&client, at) || height <= 0) return -1;
    const int item = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)) + at.y / height;
    return item < static_cast<int>(FModel.Channels().size()) ? item : -1;
  };
  switch (message) {
    case WM_GETOBJECT:
      return AnswerListAccessibility(wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const LRESULT result = CallOriginal(list, message, wParam, lParam);
      const int item = itemAt(lParam);
      // A click on the check box sets or clears it; a press elsewhere may start a drag. The
      // box scrolls sideways with the names.
      if (item >= 0 && GET_X_LPARAM(lParam) + GetScrollPos(list, SB_HORZ) < CheckBoxWidth()) {
        FModel.SetChecked(static_cast<std::size_t>(item), !Checked(item));
      } else if (message == WM_LBUTTONDOWN) {
        FDragFrom = item;
        FDragging = false;
        FDragStart = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      }
      return result;
    }
    case WM_MOUSEMOVE: {
      const int hover = itemAt(lParam);
      if (hover != FHoverItem) {
        // The tool tip speaks of the entry under the pointer.
        FHoverItem = hover;
        SendMessageW(FToolTip, TTM_UPDATE, 0, 0);
      }
      if (FDragFrom >= 0 && (wParam & MK_LBUTTON)) {
        if (!FDragging &&
            std::abs(GET_Y_LPARAM(lParam) - FDragStart.y) >= GetSystemMetrics(SM_CYDRAG))
          FDragging = true;
        if (FDragging) {
          SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
          return 0;
        }
      }
      return CallOriginal(list, message, wParam, lParam);
    }
    case WM_LBUTTONUP: {
      const bool dragged = FDragging;
      const int from = FDragFrom;
      FDragFrom = -1;
      FDragging = false;
      if (!dragged) return CallOriginal(list, message, wParam, lParam);
      // Dropped above the first entry or below the last, the entry goes to that end.
      const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
      int to = itemAt(lParam);
      if (to < 0) to = GET_Y_LPARAM(lParam) < 0 ? 0 : count - 1;
      ReleaseCapture();
      FModel.MoveChannel(from, to);
      return 0;
    }
    case WM_CAPTURECHANGED:
      FDragFrom = -1;
      FDragging = false;
      return CallOriginal(list, message, wParam, lParam);
    case WM_KEYDOWN: {
      const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
      if (wParam == VK_DELETE) {
        Button2Click();
        return 0;
      }
      if (shift && (wParam == VK_UP || wParam == VK_DOWN)) {
        MoveSelectedChannel(wParam == VK_UP ? -1 : 1);
        return 0;
      }
      if (wParam == VK_SPACE) {
        const int selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
        if (selected >= 0)
          FModel.SetChecked(static_cast<std::size_t>(selected), !Checked(selected));
        return 0;
      }
      return CallOriginal(list, message, wParam, lParam);
    }
    case WM_SYSKEYDOWN:
      // Alt with an arrow: bit 29 of lParam is the Alt key.
      if ((lParam & (1 << 29)) && (wParam == VK_UP || wParam == VK_DOWN)) {
        MoveSelectedChannel(wParam == VK_UP ? -1 : 1);
        return 0;
      }
      return CallOriginal(list, message, wParam, lParam);
    case WM_CHAR:
      // The space bar set the check mark above; it searches for no entry.
      if (wParam == L' ') return 0;
      return CallOriginal(list, message, wParam, lParam);
    case LB_GETTEXTLEN:
    case LB_GETTEXT:
      // The list keeps no strings, and LB_GETTEXT carries no size: another program's buffer
      // holds only what a list without strings would copy, a pointer.
      return LB_ERR;
    default:
      return CallOriginal(list, message, wParam, lParam);
  }
}

// ---- one-line fields

namespace {

// As the Linux window's server field: text typed at the end that starts an entry of the combo
// box's list, letter case agreeing, shows the whole entry with the rest selected, so Tab keeps
// it and the next character typed replaces the rest.
void CompleteFromList(HWND edit) {
  const HWND combo = GetParent(edit);
  wchar_t kind[16] = {};
  GetClassNameW(combo, kind, 16);
  if (CompareStringOrdinal(kind, -1, L"ComboBox", -1, TRUE) != CSTR_EQUAL) return;
  const std::wstring typed = WindowText(edit);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  if (typed.empty() || start != end || end != typed.size()) return;
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const std::wstring entry = ComboText(combo, i);
    if (entry.size() <= typed.size() || !entry.starts_with(typed)) continue;
    SetWindowTextW(edit, entry.c_str());
    SendMessageW(edit, EM_SETSEL, typed.size(), static_cast<LPARAM>(entry.size()));
    // Text set from code is no edit of the user's to every combo box: its owner hears of it.
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_EDITCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    return;
  }
}

}  // namespace

LRESULT CALLBACK TProfileWindow::FieldProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  if (message == WM_CHAR && rtl::IsLowSurrogate(static_cast<char16_t>(wParam))) {
    // A character beyond the first 65,536 comes as two messages, its high half first, which the
    // field already holds before the caret; a low half without it is refused.
    DWORD start = 0;
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    const std::wstring text = WindowText(window);
    std::u16string typed(1, static_cast<char16_t>(wParam));
    if (start > 0 && start <= text.size() && rtl::IsHighSurrogate(text[start - 1]))
      typed.insert(typed.begin(), static_cast<char16_t>(text[start - 1]));
    if (!profile::AcceptsOutsideText(typed)) {
      AlertSound();
      return 0;
    }
  }
  if (message == WM_CHAR && wParam >= L' ' && wParam != 0x7F) {
    const LRESULT result = CallOriginal(window, message, wParam, lParam);
    CompleteFromList(window);
    return result;
  }
  if (message == WM_PASTE) {
    // Pasted text keeps its first line: the rest would become lines of the file of their own.
    if ((GetWindowLongW(window, GWL_STYLE) & ES_READONLY) == 0) {
      const std::optional<std::wstring> pasted = ClipboardText(window);
      if (pasted && !profile::AcceptsOutsideText(U16(*pasted))) {
        ShowErrorBox(GetAncestor(window, GA_ROOT), profile::LoneSurrogateRefusal);
        return 0;
      }
      DWORD start = 0, end = 0;
      SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
      // As the edit's own paste: an empty clipboard still replaces a selection.
      if (pasted && (!pasted->empty() || start != end)) {
        const std::wstring line = Wide(profile::FirstLine(U16(*pasted)));
        SendMessageW(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(line.c_str()));
      }
    }
    return 0;
  }
  return CallOriginal(window, message, wParam, lParam);
}

// ---- a dropped file

void TProfileWindow::DropFiles(HDROP drop) {
  // The one file that a drop carries; folders and several files are not a file to load.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::wstring path;
  if (count == 1) {
    path.resize(DragQueryFileW(drop, 0, nullptr, 0) + 1);
    path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
  }
  DragFinish(drop);
  if (path.empty()) return;
  // Such a name cannot be spelled in UTF-8: the file loaded would be another one, or none.
  if (!profile::AcceptsOutsideText(U16(path)))
    throw profile::EProfileError(std::string(profile::LoneSurrogateRefusal));
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  OpenFile(path);
}

}  // namespace win32
