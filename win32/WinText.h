// Text at the edge of the Windows API: the controls and the system speak UTF-16 (wchar_t, 16 bits
// wide on Windows), the core UTF-8 for paths and messages and std::u16string for what fields show.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace win32 {

std::wstring Wide(std::string_view utf8);
std::wstring Wide(std::u16string_view text);
std::u16string U16(std::wstring_view text);
std::string Utf8(std::wstring_view text);

// The whole text of a window or control.
std::wstring WindowText(HWND window);
void SetWindowTextIfChanged(HWND window, std::wstring_view text);

// A length at 96 dots per inch on a screen of dpi.
inline int Scale(int pixels, UINT dpi) {
  return MulDiv(pixels, static_cast<int>(dpi), 96);
}

}  // namespace win32
