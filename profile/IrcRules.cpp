#include "profile/IrcRules.h"

#include <algorithm>
#include <string>

#include "rtl/Cp932.h"
#include "rtl/Utf16.h"

namespace irc {

namespace {

constexpr std::size_t kNone = std::u16string_view::npos;

// The kind of a character by its code page 932 bytes (one or two).
TCharKind KindOfCode(unsigned char lead, unsigned char trail) {
  if (lead < 0x80) return TCharKind::Ascii;
  if (lead >= 0xA1 && lead <= 0xDF) return TCharKind::HalfWidthKatakana;
  // The JIS row of a two-byte code: two rows per lead byte, the second from trail byte 9F on.
  const int row = 2 * (lead - (lead <= 0x9F ? 0x81 : 0xC1)) + 1 + (trail >= 0x9F ? 1 : 0);
  if ((row >= 1 && row <= 8) || (row >= 16 && row <= 84)) return TCharKind::JisX0208;
  if (row == 13) return TCharKind::NecSpecial;
  if (row >= 95 && row <= 114) return TCharKind::UserDefined;
  // Rows 89..92 (NEC's selection) and 115 on (IBM's own codes); the rows between are empty.
  return TCharKind::IbmExtension;
}

std::size_t Utf8Length(char16_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  return 3;
}

// One character of a text: its kind, its UTF-8 length and how many UTF-16 units it takes.
struct TChar {
  TCharKind kind;
  std::size_t utf8;
  std::size_t units;
};

// Walks the characters of text, each by its own code in code page 932.
template <typename Visit>
void ForEachChar(std::u16string_view text, Visit visit) {
  for (std::size_t i = 0; i < text.size();) {
    const char16_t c = text[i];
    if (c < 0x80) {
      visit(TChar{TCharKind::Ascii, 1, 1});
      ++i;
      continue;
    }
    if (rtl::IsHighSurrogate(c) && i + 1 < text.size() && rtl::IsLowSurrogate(text[i + 1])) {
      visit(TChar{TCharKind::NotInCodePage, 4, 2});
      i += 2;
      continue;
    }
    if (rtl::IsByteStandIn(c)) {
      visit(TChar{TCharKind::RawByte, 1, 1});
      ++i;
      continue;
    }
    const int code = rtl::Cp932Code(c);
    if (code < 0) {
      // No code, or a lone surrogate, which a client sends as U+FFFD.
      visit(TChar{TCharKind::NotInCodePage, rtl::IsSurrogate(c) ? 3 : Utf8Length(c), 1});
      ++i;
      continue;
    }
    const bool pair = code > 0xFF;
    const auto lead = static_cast<unsigned char>(pair ? code >> 8 : code);
    const auto trail = static_cast<unsigned char>(pair ? code & 0xFF : 0);
    visit(TChar{KindOfCode(lead, trail), Utf8Length(c), 1});
    ++i;
  }
}

// ISO-2022-JP's character sets, each entered by its escape sequence of three bytes.
enum class TJisSet { Ascii, Kana, TwoByte };

TJisSet SetOf(TCharKind kind) {
  switch (kind) {
    case TCharKind::Ascii:
      return TJisSet::Ascii;
    case TCharKind::HalfWidthKatakana:
      return TJisSet::Kana;
    default:
      return TJisSet::TwoByte;
  }
}

bool InJis(TCharKind kind) {
  return kind == TCharKind::Ascii || kind == TCharKind::JisX0208;
}

// The byte offset in code page 932 of each UTF-16 unit of a lossless decoding: every unit stands
// for one character or one undecodable byte.
std::size_t Cp932Offset(std::u16string_view decoded, std::size_t unit) {
  if (unit == kNone) return kNone;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < unit; ++i) {
    const char16_t c = decoded[i];
    offset += (c < 0x80 || rtl::IsByteStandIn(c) || (c >= 0xFF61 && c <= 0xFF9F)) ? 1 : 2;
  }
  return offset;
}

}  // namespace

TWireText Measure(std::u16string_view text, TEncoding encoding) {
  TWireText wire;
  // Most names are ASCII alone: a byte a character in either encoding, no escape sequence and
  // nothing outside JIS X 0208, found without converting the text to the code page.
  if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
    wire.bytes = text.size();
    return wire;
  }
  TJisSet set = TJisSet::Ascii;
  std::size_t index = 0;
  ForEachChar(text, [&](const TChar& ch) {
    if (wire.firstOutside == kNone && !InJis(ch.kind)) {
      wire.firstOutside = index;
      wire.outsideKind = ch.kind;
    }
    index += ch.units;
    if (encoding == TEncoding::Utf8) {
      wire.bytes += ch.utf8;
      return;
    }
    // An undecodable byte goes out as it is, in whatever set is current.
    if (ch.kind == TCharKind::RawByte) {
      wire.bytes += 1;
      return;
    }
    if (SetOf(ch.kind) != set) {
      set = SetOf(ch.kind);
      wire.bytes += 3;
    }
    wire.bytes += set == TJisSet::TwoByte ? 2 : 1;
  });
  if (set != TJisSet::Ascii) wire.bytes += 3;
  return wire;
}

TWireText MeasureCp932(std::string_view bytes, TEncoding encoding) {
  // ASCII bytes are ASCII characters, measured as Measure measures them, without the decoding.
  if (std::all_of(bytes.begin(), bytes.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    TWireText wire;
    wire.bytes = bytes.size();
    return wire;
  }
  const std::u16string text = rtl::DecodeCp932Lossless(bytes);
  TWireText wire = Measure(text, encoding);
  wire.firstOutside = Cp932Offset(text, wire.firstOutside);
  return wire;
}

namespace {

TNameCheck Check(const TWireText& wire, TEncoding encoding) {
  TNameCheck check;
  check.wire = wire;
  check.tooLong = wire.bytes > MaxChannelNameBytes;
  check.outsideJis = encoding == TEncoding::Iso2022Jp && wire.OutsideJisX0208();
  return check;
}

}  // namespace

TNameCheck CheckChannelName(std::u16string_view name, TEncoding encoding) {
  return Check(Measure(name, encoding), encoding);
}

TNameCheck CheckChannelNameCp932(std::string_view name, TEncoding encoding) {
  return Check(MeasureCp932(name, encoding), encoding);
}

std::size_t StartLineBytes(std::u16string_view channel, std::u16string_view message,
                           TEncoding encoding) {
  // "PRIVMSG ", " :" and CR LF; each piece starts and ends in ASCII.
  return 8 + Measure(channel, encoding).bytes + 2 + Measure(message, encoding).bytes + 2;
}

TNameRefusal RefuseChannelName(std::u16string_view name) {
  if (name.size() <= 1 && (name.empty() || IsChannelPrefix(name.front())))
    return {TNameFault::OnlyPrefix, 0};
  for (std::size_t i = 0; i < name.size(); ++i) {
    switch (name[i]) {
      case u' ':
        return {TNameFault::Blank, i};
      case u',':
        return {TNameFault::Comma, i};
      case 7:
        return {TNameFault::Bell, i};
      case 0:
        return {TNameFault::Nul, i};
      case u'\r':
        return {TNameFault::CarriageReturn, i};
      case u'\n':
        return {TNameFault::LineFeed, i};
      default:
        break;
    }
  }
  return {};
}

TNameRefusal RefuseChannelNameCp932(std::string_view name) {
  const std::u16string text = rtl::DecodeCp932Lossless(name);
  TNameRefusal refusal = RefuseChannelName(text);
  if (refusal) refusal.index = Cp932Offset(text, refusal.index);
  return refusal;
}

}  // namespace irc
