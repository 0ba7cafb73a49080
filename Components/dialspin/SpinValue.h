// The rules of a numeric spin field without any window: how its text reads as a value, how a
// value is written as text, the limits, the steps of the arrows and the dial, and which typed or
// pasted characters may enter the text. The Qt control and the Windows control both keep their
// text in the edit and ask this model what it means, so both behave alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dialspin {

// What a screen reader calls the field's parts (UTF-8).
inline constexpr std::string_view UpArrowName = "増やす";
inline constexpr std::string_view DownArrowName = "減らす";
inline constexpr std::string_view DialName = "ダイヤル";
inline constexpr std::string_view DialDescription = "上下にドラッグすると値が変わります";

class TSpinValue {
 public:
  std::int64_t MinValue = 0;
  std::int64_t MaxValue = 0;
  std::int64_t Increment = 1;
  std::int64_t DialIncrement = 1;
  bool EditorEnabled = true;
  bool ShowSign = false;
  std::string ZeroSign = "0";  // code page 932 bytes

  // MinValue equal to MaxValue means no limits. The upper limit is tested first.
  std::int64_t ClampValue(std::int64_t value) const;
  // The number the text shows, unclamped; nothing when the text is no number at all.
  std::optional<std::int64_t> TextValue(std::u16string_view text) const;
  // The text read as a value: unclamped while the user edits, ClampValue(0) when it does not
  // convert.
  std::int64_t Value(std::u16string_view text) const;
  // The text that shows value once it is clamped.
  std::u16string Format(std::int64_t value) const;

  // One step of Increment up (the upper arrow, the Up key) or down, clamped. Steps wrap around
  // at the ends of the 64-bit range before the limits apply.
  std::int64_t Step(std::int64_t value, bool up) const;
  // The value after the dial was dragged by moved pixels (down is positive and lowers it).
  std::int64_t Dial(std::int64_t value, std::int64_t moved) const;

  // Whether the typed byte key may enter the text at position insertAt (the selection's start,
  // or the caret). Control bytes are commands of the edit and pass, but for CR; a sign only at
  // the front; the locale's decimal separator, though never ".".
  bool AcceptsChar(char key, std::size_t insertAt, char decimalSeparator) const;
  // Whether pasted text may go in at insertAt: each character as if typed where it will stand,
  // control characters never.
  bool PasteAllowed(std::u16string_view pasted, std::size_t insertAt, char decimalSeparator) const;

  // The code page byte that a typed character gives; characters beyond ASCII only need to be
  // told apart from it, since AcceptsChar refuses every byte from 128 up.
  static char ByteOf(char16_t character);
};

}  // namespace dialspin
