/*
 * Wraps raw window messages and clipboard calls so that callers get owned strings, chained window
 * procedures and a scoped redraw lock, with failures turned into empty results.
 */
#include "win32/Controls.h"

namespace win32 {

std::wstring ComboText(HWND combo, int item) {
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
  if (length == CB_ERR) return {};
  // The reported length leaves out the terminator that the control also writes: "abc" needs 4
  // characters here and is cut back to 3 below.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT got = SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(item),
                                   reinterpret_cast<LPARAM>(text.data()));
  text.resize(got == CB_ERR ? 0 : static_cast<std::size_t>(got));
  return text;
}

// Call once per control: a second call would store the first proc as the original, and its
// CallOriginal would then call itself without end.
void Subclass(HWND control, WNDPROC proc) {
  const LONG_PTR original =
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  SetWindowLongPtrW(control, GWLP_USERDATA, original);
}

LRESULT CallOriginal(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_USERDATA));
  return CallWindowProcW(original, control, message, wParam, lParam);
}

std::optional<std::wstring> ClipboardText(HWND owner) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner)) return std::nullopt;
  std::optional<std::wstring> text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      // Copied while locked, since the clipboard keeps ownership of the memory.
      text = std::wstring(chars);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

TNoRedrawGuard::TNoRedrawGuard(HWND window) : FWindow(window) {
  SendMessageW(window, WM_SETREDRAW, FALSE, 0);
}

TNoRedrawGuard::~TNoRedrawGuard() {
  SendMessageW(FWindow, WM_SETREDRAW, TRUE, 0);
  // Turning redraw back on paints nothing by itself, so the whole window is invalidated.
  InvalidateRect(FWindow, nullptr, TRUE);
}

}  // namespace win32
