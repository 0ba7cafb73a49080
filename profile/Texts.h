// Every sentence the windows show that is not a caption of the layout: hints, confirmations,
// questions, the start list's first entry, the file dialogs' filter. UTF-8, or UTF-16 where the
// text becomes an entry of a list that is compared with the user's text.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace rtl {
class EInOutError;
}

namespace profile {

// The first entry of the start-channel list: no start channel.
const std::u16string& NoStartChannel();
// The last entry of the server group list: servers typed freely.
const std::u16string& OtherServers();

// The program's name, which the window and every box carry as caption; and what a channel
// settings file is called where the system names file types. The installer takes both from here
// (scripts/package-windows), so each line stays as it is: one string literal.
inline constexpr std::string_view ApplicationTitle = "Quorvel サーバーセットアップ作成ツール";
inline constexpr std::string_view FileTypeName = "Quorvel チャンネル設定ファイル";

// The file dialogs: the extension added to a name typed without one, and the one filter, as a
// description and a pattern ("Description|pattern" in the filter of both dialogs).
inline constexpr std::string_view FileExtension = "qchannel";
inline constexpr std::string_view FilterDescription = "Quorvel チャンネル設定ファイル(*.qchannel)";
inline constexpr std::string_view FilterPattern = "*.qchannel";
static_assert(FilterDescription.starts_with(FileTypeName));
std::string FileFilter();

// After a save: the file's name without its folder, then the confirmation.
std::string SavedMessage(std::string_view displayName);

// Tool tips of the controls that have one whatever their state.
inline constexpr std::string_view LoadButtonHint = "チャンネル設定ファイルを読み込みます (Ctrl+O)";
inline constexpr std::string_view DialHint = "上下にドラッグするとポート番号が変わります。";
// The numbers the port field takes, as a screen reader describes the field; refusals of a port
// say the same.
std::string PortRangeText();
// The channel list's keys, shown where an entry has no warning of its own to show.
inline constexpr std::string_view ChannelListHint =
    "ドラッグするか、Alt+↑↓ または Shift+↑↓ で並べ替えます。"
    "Delete キーで選択しているチャンネルを削除します。";

// Where the server field points when no folder holds a server group: a tool tip for the group
// and server fields, and the text the empty server field shows. folder is UTF-8.
std::string CatalogueHint(std::string_view folder);
std::string CataloguePlaceholder(std::string_view folder);

// A folder named to write files into is no folder.
std::string NotAFolderMessage(std::string_view folder);

// Standard input could not be read.
std::string StandardInputMessage();

// A finding that needs the user's yes, as a line of a report: what a save would lose.
std::string LossLine(std::string_view finding);
// An output path that is a symbolic link: nothing is written through it.
std::string SymbolicLinkMessage(std::string_view path);
// A number in a document past what can be read.
std::string NumberTooLargeText(std::string_view number);

// Text refused where it enters because it holds a lone surrogate (see AcceptsOutsideText).
inline constexpr std::string_view LoneSurrogateRefusal =
    "文字として読めない UTF-16 (対になっていないサロゲート) を含むため、受け付けませんでした。";

// Memory ran out and no file is known.
inline constexpr std::string_view OutOfMemoryMessage =
    "メモリが足りないため、操作を続けられませんでした。";

// Said on standard error, as one line in Japanese and in English, when the window cannot open
// because no display can be reached: what is missing and how to get one.
inline constexpr std::string_view NoDisplayMessage =
    "QuorvelSetup: 画面 (ディスプレイ) につながらないため、ウィンドウを開けません。"
    "デスクトップから起動するか、DISPLAY または WAYLAND_DISPLAY を設定してください"
    " (画面のない機械では xvfb-run QuorvelSetup)。"
    " / QuorvelSetup: no display to open the window on; start it from a desktop session or set"
    " DISPLAY or WAYLAND_DISPLAY (on a machine without a screen: xvfb-run QuorvelSetup).";

// A failure of the file layer as the user reads it: the file (standard input for "-"), what went
// wrong, and where a system call failed, the system's own words for why.
std::string IoErrorMessage(const rtl::EInOutError& error);

// What the error box says about an exception that ended a handler: the out-of-memory sentence for
// a bare std::bad_alloc, the message of the program's own errors, and a sentence for anything
// else.
std::string ErrorMessage(const std::exception_ptr& error);

}  // namespace profile
