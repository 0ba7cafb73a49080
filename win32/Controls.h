// Small helpers over the system's controls that the window's parts share.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace win32 {

// The text of an entry of a combo box's list.
std::wstring ComboText(HWND combo, int item);

// Puts proc in front of a control's own window procedure, which is kept in the control's user
// data for CallOriginal. Not the common controls' SetWindowSubclass: Wine keeps its data in a
// window property, a trip to the wineserver on every message, which slows a load of thousands
// of channels a hundredfold.
void Subclass(HWND control, WNDPROC proc);
LRESULT CallOriginal(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

// The clipboard's text, or nothing when it holds none.
std::optional<std::wstring> ClipboardText(HWND owner);

// Redrawing of a control is suspended for the life of this object.
class TNoRedrawGuard {
 public:
  explicit TNoRedrawGuard(HWND window);
  ~TNoRedrawGuard();
  TNoRedrawGuard(const TNoRedrawGuard&) = delete;
  TNoRedrawGuard& operator=(const TNoRedrawGuard&) = delete;

 private:
  HWND FWindow;
};

}  // namespace win32
