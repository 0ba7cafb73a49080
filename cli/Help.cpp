/*
 * Builds the complete help text as one string and returns it; printing is left to the caller. The
 * text exists twice, in Japanese and in English, and a flag picks one of them whole. Two parts are
 * filled in at run time: the program name, repeated before each command, and the list of
 * encodings, joined from the profile table so that it follows the table's rows and order.
 * Everything else, such as the port range and the exit statuses, is literal text, so a change to
 * an option has to be made in both languages.
 */
#include "cli/Help.h"

#include "profile/Encodings.h"

namespace qchannel {

namespace {

// The encodings' names as the option takes them, one of them: "utf-8|iso-2022-jp".
std::string EncodingNames() {
  std::string names;
  // The separator goes before a name, and only once names holds something, so no "|" leads or
  // trails: "" becomes "utf-8", then "utf-8|iso-2022-jp". A table without rows gives an empty
  // string.
  for (const profile::TEncodingRow& row : profile::Encodings())
    names.append(names.empty() ? "" : "|").append(row.CommandName);
  return names;
}

}  // namespace

// The program name is copied into a std::string because the text is joined with +, which needs a
// std::string on one side of each join with a literal. Adjacent literals merge at compile time, so
// a + stands only where p or EncodingNames() meets them.
std::string HelpText(std::string_view program, bool japanese) {
  const std::string p(program);
  if (japanese)
    return "使い方: " + p + " <コマンド> [オプション]\n" +
           "Quorvel のチャンネル設定ファイル (*.qchannel) "
           "を、ウィンドウと同じ決まりで表示・検査・\n"
           "作成・変更します。\n\n"
           "コマンド:\n"
           "  " +
           p +
           " show FILE [--json]\n"
           "      ウィンドウに読み込んだときの内容を表示する。--json なら JSON で。\n"
           "  " +
           p +
           " check FILE...\n"
           "      ウィンドウが知らせる問題を 1 行に 1 つ表示する (「警告」は保存を妨げない)。\n"
           "  " +
           p +
           " set FILE [オプション]...\n"
           "      指定した項目だけを変えて保存する。ファイルがなければ作る。\n"
           "  " +
           p +
           " new FILE --json JSONFILE\n"
           "  " +
           p +
           " new --json JSONFILE --out-dir DIR\n"
           "      JSON の文書 JSONFILE (- なら標準入力) "
           "から新しいファイルを作る。配列なら、要素ごとに\n"
           "      「file」の名前で DIR に 1 つずつ作る。\n\n"
           "set のオプション:\n"
           "  --name TEXT               つなぐ場所\n"
           "  --server TEXT             サーバー\n"
           "  --port N                  ポート (1 から 65535)\n"
           "  --encoding " +
           EncodingNames() + "\n" +
           "                            文字コード\n"
           "  --channel NAME[:off]      入るチャンネル。繰り返した順の一覧で置き換える。:off は\n"
           "                            自動接続しない。名前の先頭に # がなければ付ける\n"
           "  --start NAME, --no-start  スタートチャンネル、またはなし\n"
           "  --message TEXT            メッセージ\n"
           "  --force                   ほかの内容が失われるファイルにも保存する (set)、\n"
           "                            あるファイルに上書きする (new)\n\n"
           "  -h, --help                この使い方を表示する\n"
           "  -v, --version             バージョンを表示する\n\n"
           "終了コード: 0 完了 (警告だけのときも)、1 保存できない問題がある、2 使い方の誤り、\n"
           "3 読み書きできないファイル。何かの誤りがあれば、ファイルには何も書きません。\n";
  // Reached only when japanese is false. Descriptions of the options start at column 28, counted
  // from 0, the width of "  --start NAME, --no-start  "; the encodings' description has a line of
  // its own because the list before it varies in length. The closing sentence about the language
  // of messages has no counterpart in the Japanese text.
  return "Usage: " + p + " <command> [options]\n" +
         "Shows, checks, creates and changes Quorvel channel settings files (*.qchannel) by the\n"
         "same rules as the window.\n\n"
         "Commands:\n"
         "  " +
         p +
         " show FILE [--json]\n"
         "      Print the file's fields as the window shows them; with --json, as JSON.\n"
         "  " +
         p +
         " check FILE...\n"
         "      Print every problem the window reports or marks, one per line (warnings do not\n"
         "      stop a save).\n"
         "  " +
         p +
         " set FILE [options]...\n"
         "      Change only the fields named and save; a missing file is created.\n"
         "  " +
         p +
         " new FILE --json JSONFILE\n"
         "  " +
         p +
         " new --json JSONFILE --out-dir DIR\n"
         "      Write a new file from the JSON document JSONFILE (- for standard input); for an\n"
         "      array, one file per element into DIR, named by its \"file\" member.\n\n"
         "Options of set:\n"
         "  --name TEXT               destination name\n"
         "  --server TEXT             server\n"
         "  --port N                  port (1 to 65535)\n"
         "  --encoding " +
         EncodingNames() + "\n" +
         "                            encoding of the connection\n"
         "  --channel NAME[:off]      a channel to join; repeated, they replace the list in\n"
         "                            their order. :off: not joined automatically. A name\n"
         "                            without a channel prefix gets #\n"
         "  --start NAME, --no-start  the start channel, or none\n"
         "  --message TEXT            start message\n"
         "  --force                   save even where other content of the file is lost (set),\n"
         "                            replace an existing file (new)\n\n"
         "  -h, --help                print this help\n"
         "  -v, --version             print the version\n\n"
         "Exit status: 0 done (warnings included), 1 problems that refuse a save, 2 usage\n"
         "mistake, 3 a file that cannot be read or written. On any error nothing is written.\n"
         "Messages are in Japanese, as the window's are.\n";
}

}  // namespace qchannel
