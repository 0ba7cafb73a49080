// What IRC servers and clients make of a channel name and of the start message, in bytes.
//
// The chat client sends names and messages in the encoding the file chooses, UTF-8 or
// ISO-2022-JP. A server keeps at most 50 bytes of a channel name and takes at most 512 bytes per
// line, CR LF included, so what fits is decided by the bytes on the wire, not by characters.
// ISO-2022-JP carries only ASCII and JIS X 0208 properly: a name holding anything else is sent
// differently by different clients, and two users may end up in two different channels.
//
// Texts are taken as UTF-16 (as the window holds them) or as code page 932 bytes (as the file
// holds them). A byte that code page 932 cannot decode stays one byte of its own, as the file
// keeps it; such a byte is never JIS X 0208.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace irc {

enum class TEncoding { Utf8, Iso2022Jp };

// RFC 2812: the longest channel name, and the longest line with its CR LF.
inline constexpr std::size_t MaxChannelNameBytes = 50;
inline constexpr std::size_t MaxLineBytes = 512;

// What a character is in ISO-2022-JP terms, by its code in code page 932 (Microsoft's choice of
// code where a character has two, so ∵ counts as the JIS X 0208 character even when the file
// holds the NEC code of it).
enum class TCharKind {
  Ascii,
  JisX0208,
  HalfWidthKatakana,
  NecSpecial,     // the NEC row 13: circled digits, Roman numerals, units
  IbmExtension,   // the IBM extensions and NEC's selection of them
  UserDefined,    // the user-defined area
  NotInCodePage,  // a character code page 932 has no code for
  RawByte,        // a byte that does not decode
};

// The length of a text on the wire and its first character outside ASCII and JIS X 0208.
struct TWireText {
  std::size_t bytes = 0;
  // Index (in UTF-16 units of the text, or in bytes for the code page 932 overload) of the first
  // character that ISO-2022-JP cannot carry, or npos.
  std::size_t firstOutside = std::u16string_view::npos;
  TCharKind outsideKind = TCharKind::Ascii;
  bool OutsideJisX0208() const { return firstOutside != std::u16string_view::npos; }
};

// ISO-2022-JP is counted with every escape sequence: ESC $ B before two-byte characters, ESC ( I
// before half-width katakana, and ESC ( B back to ASCII wherever ASCII follows and at the end.
// Characters outside JIS X 0208 are counted as the Windows encoder writes them: two bytes each,
// half-width katakana one.
TWireText Measure(std::u16string_view text, TEncoding encoding);
TWireText MeasureCp932(std::string_view bytes, TEncoding encoding);

// A channel list entry worth a warning: longer than a server keeps, or, in ISO-2022-JP, holding
// a character that clients send differently. A warning never stops a save.
struct TNameCheck {
  TWireText wire;
  bool tooLong = false;
  bool outsideJis = false;
  bool Warns() const { return tooLong || outsideJis; }
};
TNameCheck CheckChannelName(std::u16string_view name, TEncoding encoding);
TNameCheck CheckChannelNameCp932(std::string_view name, TEncoding encoding);

// The length of "PRIVMSG <channel> :<message>" CR LF, the line that sends the start message. An
// empty channel counts as nothing.
std::size_t StartLineBytes(std::u16string_view channel, std::u16string_view message,
                           TEncoding encoding);
inline bool FitsOneLine(std::size_t lineBytes) {
  return lineBytes <= MaxLineBytes;
}

// Why a name typed for adding cannot be a channel name: RFC 2812 forbids blanks, commas, BEL,
// NUL, CR and LF anywhere in it, and a name is more than its type prefix.
enum class TNameFault { None, OnlyPrefix, Blank, Comma, Bell, Nul, CarriageReturn, LineFeed };
struct TNameRefusal {
  TNameFault fault = TNameFault::None;
  // Where the forbidden character stands (UTF-16 units, or bytes for code page 932).
  std::size_t index = 0;
  explicit operator bool() const { return fault != TNameFault::None; }
};
TNameRefusal RefuseChannelName(std::u16string_view name);
TNameRefusal RefuseChannelNameCp932(std::string_view name);

// True for the four prefixes of channel names: "!", "#", "&", "+".
constexpr bool IsChannelPrefix(char16_t c) {
  return c == u'!' || c == u'#' || c == u'&' || c == u'+';
}

// A channel name as the user types it: "#" in front unless it starts with one of the prefixes;
// nothing is trimmed. Empty text stays empty.
inline std::u16string TypedChannelName(std::u16string_view typed) {
  if (typed.empty() || IsChannelPrefix(typed.front())) return std::u16string(typed);
  return u"#" + std::u16string(typed);
}

}  // namespace irc
