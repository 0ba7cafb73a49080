#include "win32/WinText.h"

#include "rtl/Utf8.h"

namespace win32 {

std::wstring Wide(std::string_view utf8) {
  // The core's texts are UTF-8; a text that is not shows its bytes as stand-ins rather than
  // nothing, so no message is ever empty.
  const std::optional<std::u16string> text = rtl::Utf8ToUtf16(utf8);
  if (text) return Wide(*text);
  std::wstring bytes;
  for (const char c : utf8) bytes += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return bytes;
}

std::wstring Wide(std::u16string_view text) {
  return {text.begin(), text.end()};
}

std::u16string U16(std::wstring_view text) {
  return {text.begin(), text.end()};
}

std::string Utf8(std::wstring_view text) {
  return rtl::Utf16ToUtf8(U16(text));
}

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

void SetWindowTextIfChanged(HWND window, std::wstring_view text) {
  // An unchanged text keeps its caret and selection, and raises no change notification.
  if (WindowText(window) != text) SetWindowTextW(window, std::wstring(text).c_str());
}

}  // namespace win32
