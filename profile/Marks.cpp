#include "profile/Marks.h"

#include "rtl/Utf16.h"
#include "rtl/Utf8.h"

namespace profile {

namespace {

std::u16string_view EncodingName(irc::TEncoding encoding) {
  return encoding == irc::TEncoding::Utf8 ? u"UTF-8" : u"ISO-2022-JP";
}

std::u16string_view KindName(irc::TCharKind kind) {
  switch (kind) {
    case irc::TCharKind::HalfWidthKatakana:
      return u"半角カタカナ";
    case irc::TCharKind::NecSpecial:
      return u"NEC 特殊文字";
    case irc::TCharKind::IbmExtension:
      return u"IBM 拡張文字";
    case irc::TCharKind::UserDefined:
      return u"外字";
    case irc::TCharKind::RawByte:
      return u"文字として読めないバイト";
    default:
      return u"Shift_JIS にない文字";
  }
}

void AppendNumber(std::u16string& text, std::size_t number) {
  for (const char digit : std::to_string(number)) text += static_cast<char16_t>(digit);
}

// The character at index, a surrogate pair whole; a lone surrogate shows as U+FFFD, as it does
// in UTF-8.
void AppendCharAt(std::u16string& text, std::u16string_view name, std::size_t index) {
  std::size_t units = 1;
  rtl::CharAt(name, index, units);
  if (units == 1 && rtl::IsSurrogate(name[index]))
    text += u'\uFFFD';
  else
    text += name.substr(index, units);
}

}  // namespace

std::u16string ChannelMarkTextUtf16(std::u16string_view name, irc::TEncoding encoding) {
  const irc::TNameCheck check = irc::CheckChannelName(name, encoding);
  if (!check.Warns()) return {};
  std::u16string text;
  text.reserve(128);
  text += EncodingName(encoding);
  text += u" で ";
  AppendNumber(text, check.wire.bytes);
  text += u" バイトです。";
  if (check.tooLong) {
    text += u"\n";
    AppendNumber(text, irc::MaxChannelNameBytes);
    text += u" バイトを超えるチャンネル名は、サーバーが切り詰めることがあります。";
  }
  if (check.outsideJis) {
    text += u"\n";
    if (check.wire.outsideKind == irc::TCharKind::RawByte) {
      text += KindName(check.wire.outsideKind);
    } else {
      text += u"「";
      AppendCharAt(text, name, check.wire.firstOutside);
      text += u"」(";
      text += KindName(check.wire.outsideKind);
      text += u")";
    }
    text +=
        u"は JIS X 0208 にない文字です。クライアントによって送り方が異なり、"
        u"別のチャンネルに入ることがあります。";
  }
  return text;
}

std::string ChannelMarkText(std::u16string_view name, irc::TEncoding encoding) {
  return rtl::Utf16ToUtf8(ChannelMarkTextUtf16(name, encoding));
}

bool ChannelMarked(std::u16string_view name, irc::TEncoding encoding) {
  return irc::CheckChannelName(name, encoding).Warns();
}

std::string StartMessageMarkText(std::u16string_view channel, std::u16string_view message,
                                 irc::TEncoding encoding) {
  const std::size_t bytes = irc::StartLineBytes(channel, message, encoding);
  if (irc::FitsOneLine(bytes)) return {};
  return "開始メッセージが IRC の 1 行に収まりません。「PRIVMSG <チャンネル> :」と改行を含めて " +
         rtl::Utf16ToUtf8(EncodingName(encoding)) + " で " + std::to_string(bytes) +
         " バイトです (上限 " + std::to_string(irc::MaxLineBytes) + " バイト)。";
}

std::string RefusalText(std::u16string_view name) {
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
