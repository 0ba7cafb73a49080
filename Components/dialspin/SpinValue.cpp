/*
 * Gives the field's text its numeric meaning and writes numbers back as text. It keeps settings
 * but no current value: callers pass in the text or number each time. Steps and dial drags are
 * computed with wraparound and then clamped, and Format clamps again before writing, while reading
 * a text that converts never clamps. Pasted text goes through the same character filter as typing.
 */
#include "Components/dialspin/SpinValue.h"

#include "rtl/Cp932.h"
#include "rtl/IntConv.h"

namespace dialspin {

namespace {

// Computed unsigned because signed overflow is undefined behaviour; the largest value plus 1
// becomes the smallest.
std::int64_t WrapAdd(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t WrapSub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
std::int64_t WrapMul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

std::u16string Ascii(const std::string& text) {
  return {text.begin(), text.end()};
}

}  // namespace

std::int64_t TSpinValue::ClampValue(std::int64_t value) const {
  if (MaxValue == MinValue) return value;
  if (value > MaxValue) return MaxValue;
  if (value < MinValue) return MinValue;
  return value;
}

std::optional<std::int64_t> TSpinValue::TextValue(std::u16string_view text) const {
  // Tested before the conversion because ZeroSign may be text that is no number, yet what Format
  // wrote for zero must read back as 0.
  if (ShowSign && text == rtl::DecodeCp932Lossless(ZeroSign)) return 0;
  // Characters beyond ASCII become bytes that no number contains, so such text does not convert.
  std::string bytes;
  bytes.reserve(text.size());
  for (const char16_t c : text) bytes += c < 0x80 ? static_cast<char>(c) : '\x80';
  return rtl::TryStrToInt64(bytes);
}

std::int64_t TSpinValue::Value(std::u16string_view text) const {
  const std::optional<std::int64_t> value = TextValue(text);
  return value ? *value : ClampValue(0);
}

std::u16string TSpinValue::Format(std::int64_t value) const {
  const std::int64_t clamped = ClampValue(value);
  std::u16string digits = Ascii(rtl::IntToStr(clamped));
  if (!ShowSign || clamped < 0) return digits;
  if (clamped == 0) return rtl::DecodeCp932Lossless(ZeroSign);
  return u'+' + digits;
}

std::int64_t TSpinValue::Step(std::int64_t value, bool up) const {
  return ClampValue(up ? WrapAdd(value, Increment) : WrapSub(value, Increment));
}

std::int64_t TSpinValue::Dial(std::int64_t value, std::int64_t moved) const {
  // With DialIncrement 2, dragging 3 pixels down from 50 gives 50 - 6 = 44; 3 pixels up (moved =
  // -3) gives 56.
  return ClampValue(WrapSub(value, WrapMul(moved, DialIncrement)));
}

bool TSpinValue::AcceptsChar(char key, std::size_t insertAt, char decimalSeparator) const {
  const auto code = static_cast<unsigned char>(key);
  bool accepted = key == '+' || key == '-' || (key >= '0' && key <= '9') ||
                  key == decimalSeparator || (code < 32 && key != '\r');
  // Backspace is named because it is a control byte that edits; other control bytes still pass
  // when the editor is disabled.
  if (!EditorEnabled && accepted && (code >= 32 || key == '\b')) accepted = false;
  // Must follow the separator test, to overrule it where the locale's separator is itself a point.
  if (key == '.') accepted = false;
  if (accepted && (key == '+' || key == '-') && insertAt > 0) accepted = false;
  return accepted;
}

bool TSpinValue::PasteAllowed(std::u16string_view pasted, std::size_t insertAt,
                              char decimalSeparator) const {
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    const char byte = ByteOf(pasted[i]);
    // AcceptsChar lets most control bytes through as commands, so they are refused here first.
    // Pasting "-5" at 0 passes; at 2 the sign would stand at position 2 and the whole paste is
    // refused.
    if (static_cast<unsigned char>(byte) < 32 || !AcceptsChar(byte, insertAt + i, decimalSeparator))
      return false;
  }
  return true;
}

char TSpinValue::ByteOf(char16_t character) {
  if (character < 0x80) return static_cast<char>(character);
  const std::optional<std::string> bytes = rtl::EncodeCp932(std::u16string_view(&character, 1));
  return bytes && !bytes->empty() ? (*bytes)[0] : static_cast<char>(0x80);
}

}  // namespace dialspin
