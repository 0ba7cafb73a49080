/*
 * Puts the findings of the irc checks into Japanese sentences and adds what the chat client strips
 * from a value. ClientStripsIn decides the stripping for both UTF-16 text and code page 932 bytes,
 * and ClientStripsText supplies its one sentence wherever it is needed. ChannelMarkText builds the
 * full text, while ChannelMarked and ChannelMarkedCp932 answer yes or no from the same conditions,
 * so a new reason for a mark has to go into all three. Nothing here keeps state between calls.
 */
#include "profile/Marks.h"

#include "profile/Encodings.h"
#include "rtl/Utf16.h"
#include "rtl/Utf8.h"

namespace profile {

namespace {

std::string EncodingName(irc::TEncoding encoding) {
  return std::string(EncodingCaption(encoding));
}

std::string KindName(irc::TCharKind kind) {
  switch (kind) {
    case irc::TCharKind::HalfWidthKatakana:
      return "半角カタカナ";
    case irc::TCharKind::NecSpecial:
      return "NEC 特殊文字";
    case irc::TCharKind::IbmExtension:
      return "IBM 拡張文字";
    case irc::TCharKind::UserDefined:
      return "外字";
    case irc::TCharKind::RawByte:
      return "文字として読めないバイト";
    // Any kind without words of its own is described only as missing from Shift_JIS.
    default:
      return "Shift_JIS にない文字";
  }
}

// The character at index as UTF-8, a surrogate pair whole.
std::string CharAt(std::u16string_view text, std::size_t index) {
  std::size_t units = 1;
  rtl::CharAt(text, index, units);
  return rtl::Utf16ToUtf8(text.substr(index, units));
}

template <typename Text>
bool ClientStripsIn(Text value) {
  // front and back need at least one character, so the empty value leaves first.
  if (value.empty()) return false;
  const auto blank = [](auto c) { return c == ' ' || c == '\t'; };
  if (blank(value.front()) || blank(value.back())) return true;
  // A lone quote is its own front and back, hence the size test: " by itself is not a pair, "" is,
  // and "a' is not because the ends differ.
  return value.size() >= 2 && value.front() == value.back() &&
         (value.front() == '"' || value.front() == '\'');
}

}  // namespace

bool ClientStrips(std::u16string_view value) {
  return ClientStripsIn(value);
}

std::string ClientStripsText() {
  return "チャット クライアントは、両端の空白とタブ、全体を囲む一組の引用符 (\" か ') を"
         "取り除いて読みます。";
}

std::string ChannelMarkText(std::u16string_view name, irc::TEncoding encoding) {
  const irc::TNameCheck check = irc::CheckChannelName(name, encoding);
  // A name can pass the irc check and still be read changed by the client, as " #a" is for its
  // leading blank; then the stripping sentence stands alone, without a byte count.
  if (!check.Warns()) return ClientStrips(name) ? ClientStripsText() : std::string();
  std::string text =
      EncodingName(encoding) + " で " + std::to_string(check.wire.bytes) + " バイトです。";
  if (check.tooLong)
    text += "\n" + std::to_string(irc::MaxChannelNameBytes) +
            " バイトを超えるチャンネル名は、サーバーが切り詰めることがあります。";
  // Not an alternative to the length: a name that is both too long and outside the set gets both
  // lines, under the one byte count.
  if (check.outsideJis) {
    // A raw byte has no character to quote, so only its kind is named; otherwise firstOutside, an
    // index into name, picks the character shown.
    const std::string what = check.wire.outsideKind == irc::TCharKind::RawByte
                                 ? KindName(check.wire.outsideKind)
                                 : "「" + CharAt(name, check.wire.firstOutside) + "」(" +
                                       KindName(check.wire.outsideKind) + ")";
    text += "\n" + what +
            "は JIS X 0208 にない文字です。クライアントによって送り方が異なり、"
            "別のチャンネルに入ることがあります。";
  }
  if (ClientStrips(name)) text += "\n" + ClientStripsText();
  return text;
}

bool ChannelMarked(std::u16string_view name, irc::TEncoding encoding) {
  return irc::CheckChannelName(name, encoding).Warns() || ClientStrips(name);
}

bool ChannelMarkedCp932(std::string_view name, irc::TEncoding encoding) {
  // No character goes out in fewer bytes than the file holds it in, so a name too long here is
  // too long in either encoding; a file of long names is counted without decoding them.
  if (name.size() > irc::MaxChannelNameBytes) return true;
  // The characters the client strips are all below 0x40, where no byte of code page 932 is the
  // second of a pair: such a byte at either end is that character.
  return irc::CheckChannelNameCp932(name, encoding).Warns() || ClientStripsIn(name);
}

std::string StartMessageMarkText(std::u16string_view channel, std::u16string_view message,
                                 irc::TEncoding encoding) {
  const std::size_t bytes = irc::StartLineBytes(channel, message, encoding);
  // The length covers the whole line, channel included, so the same message can fit for one
  // channel and not for a longer one. A message that fits may still need the stripping sentence.
  if (irc::FitsOneLine(bytes)) return ClientStrips(message) ? ClientStripsText() : std::string();
  return "開始メッセージが IRC の 1 行に収まりません。「PRIVMSG <チャンネル> :」と改行を含めて " +
         EncodingName(encoding) + " で " + std::to_string(bytes) + " バイトです (上限 " +
         std::to_string(irc::MaxLineBytes) + " バイト)。" +
         (ClientStrips(message) ? "\n" + ClientStripsText() : std::string());
}

std::string RefusalText(std::u16string_view name) {
  // Only the first three characters of the reason matter to no one here: the fault alone picks the
  // sentence, and None gives the empty text that means the name can be added.
  switch (irc::RefuseChannelName(name).fault) {
    case irc::TNameFault::None:
      return {};
    case irc::TNameFault::OnlyPrefix:
      return "チャンネル名が「" + rtl::Utf16ToUtf8(name) +
             "」だけです。続けて名前を入力してください。";
    case irc::TNameFault::Blank:
      return "チャンネル名に空白は使えません。";
    case irc::TNameFault::Comma:
      return "チャンネル名にカンマ (,) は使えません。";
    case irc::TNameFault::Bell:
      return "チャンネル名に制御文字 BEL (7) は使えません。";
    case irc::TNameFault::Nul:
      return "チャンネル名に制御文字 NUL (0) は使えません。";
    case irc::TNameFault::CarriageReturn:
      return "チャンネル名に改行 (CR) は使えません。";
    case irc::TNameFault::LineFeed:
      return "チャンネル名に改行 (LF) は使えません。";
  }
  return {};
}

}  // namespace profile
