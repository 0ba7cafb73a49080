// The window as other programs meet it: screen readers and automation tools ask its controls from
// a process of their own (tests/win32/Reader.cpp), and the window answers without harm.
#include <windows.h>

#include <oleacc.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/dialspin/SpinValue.h"
#include "profile/FormLayout.h"
#include "tests/win32/WindowHarness.h"
#include "win32/WinText.h"

namespace {

using qstest::WriteBytes;

// Checks what a second process gets when it questions the window's controls. Each test first
// prepares the window, then runs the reader program with a mode and a window handle written as
// text, and takes exit code 0 as success. The list test relies on that code and on the window
// being unchanged afterwards. The walk test also reads the file the reader leaves, rebuilds the
// children from its lines and matches them by position with the form's layout.
class ReaderTest : public qstest::TWindowFixture {
 protected:
  // Written in decimal, since the reader parses the handle in base 10.
  std::wstring HandleOf(const char* name) {
    return std::to_wstring(reinterpret_cast<INT_PTR>(Control(name)));
  }
};

TEST_F(ReaderTest, AskingTheChannelListForLongNamesFromAnotherProgramHarmsNothing) {
  // Names far longer than the pointer-sized buffer that crosses between processes.
  const std::string path = Folder().File("long.qchannel");
  // Three entries of very different lengths: the last is "#" and 10000 letters, 10001 characters
  // in all.
  WriteBytes(path, "[Dest]\r\nName=n\r\n[Channels]\r\nCount=3\r\nName.1=#short\r\nName.2=#" +
                       std::string(1000, 'a') + "\r\nName.3=#" + std::string(10000, 'b') + "\r\n");
  FileAnswers.push_back(win32::Wide(path));
  Click("Button4");
  ASSERT_EQ(ListEntries("CheckListBox1").size(), 3u);
  // Proves the long name arrived uncut; otherwise the reader would not be asking about a long
  // entry at all.
  ASSERT_EQ(ListEntries("CheckListBox1")[2].size(), 10001u);

  // The code is 0 only if each of the 3 entries answers LB_ERR to both the length and the text
  // request.
  EXPECT_EQ(RunReader(L"list " + HandleOf("CheckListBox1") + L" 3"), 0);
  EXPECT_TRUE(IsWindow(Control("CheckListBox1")));
  // The names are still whole for this process, although the other one was given none.
  EXPECT_EQ(ListEntries("CheckListBox1")[1], L"#" + std::wstring(1000, L'a'));
  EXPECT_TRUE(Errors.empty());
}

// A screen reader in another process walks the window: every control by the name of its label,
// its role and its state.
TEST_F(ReaderTest, AScreenReaderReadsEveryControlByItsLabelRoleAndState) {
  AddChannels({L"#first", L"#second"});
  // The second entry's mark cleared with a click on its check box.
  const HWND list = Control("CheckListBox1");
  RECT second{};
  SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  ClickAt(list, second.left + 2, (second.top + second.bottom) / 2);
  // Both channels start checked, so one click leaves the first on and the second off.
  ASSERT_EQ(CheckMarks(), (std::vector<bool>{true, false}));
  const std::string path = Folder().File("walk.txt");
  // The path is quoted so that a space in it does not split the argument.
  ASSERT_EQ(RunReader(L"walk " + std::to_wstring(reinterpret_cast<INT_PTR>(Window().Handle())) +
                      L" \"" + win32::Wide(path) + L"\""),
            0);
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  // The file is raw UTF-16 without a byte order mark, so its bytes are copied straight into
  // two-byte characters.
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  struct Read {
    long role;
    long state;
    std::wstring name;
    std::wstring value;
    std::wstring description;
    std::vector<Read> parts;  // a child's own children
  };
  std::vector<Read> children;
  std::wistringstream lines(text);
  for (std::wstring line; std::getline(lines, line);) {
    // A leading "+" is cut off and the line goes to the latest child. A deeper "++" line would
    // join the same flat list, as its remaining "+" reads as a sign of the number.
    const bool entry = !line.empty() && line[0] == L'+';
    std::wistringstream fields(entry ? line.substr(1) : line);
    std::wstring role, state, name, value, description;
    // The order of the fields must stay that of the reader's Describe: role, state, name, value,
    // description.
    std::getline(fields, role, L'\t');
    std::getline(fields, state, L'\t');
    std::getline(fields, name, L'\t');
    std::getline(fields, value, L'\t');
    std::getline(fields, description, L'\t');
    // A role or state that was no plain number arrives as -1. The reader's "?" line makes stol
    // throw, which fails the test.
    const Read read{std::stol(role), std::stol(state), name, value, description, {}};
    if (!entry)
      children.push_back(read);
    else if (!children.empty())
      children.back().parts.push_back(read);
  }
  const auto layout = profile::FormLayout();
  // The loop below pairs by index, so a missing or extra child must stop the test here.
  ASSERT_EQ(children.size(), layout.size());
  // The keys are views, so the names given by ControlName must outlive the map.
  std::map<std::string_view, Read> byName;
  for (std::size_t i = 0; i < layout.size(); ++i)
    byName[profile::ControlName(layout[i].Id)] = children[i];

  // The two masks are tested apart; a bit in neither is left unchecked, and 0 demands nothing.
  struct Row {
    const char* control;
    const wchar_t* name;
    long role;
    long on;   // states that must be set
    long off;  // states that must not
  };
  const long unavailable = STATE_SYSTEM_UNAVAILABLE, checked = STATE_SYSTEM_CHECKED;
  const Row rows[] = {
      {"Edit1", L"つなぐ場所", ROLE_SYSTEM_TEXT, STATE_SYSTEM_FOCUSABLE, unavailable},
      {"ComboBox1", L"サーバーの系列", ROLE_SYSTEM_COMBOBOX, 0, unavailable},
      {"ComboBox2", L"接続先", ROLE_SYSTEM_COMBOBOX, 0, unavailable | STATE_SYSTEM_INVISIBLE},
      {"DSE1", L"ポート", ROLE_SYSTEM_SPINBUTTON, 0, unavailable},
      {"RB6", L"UTF-8", ROLE_SYSTEM_RADIOBUTTON, 0, checked},
      {"RB7", L"ISO-2022-JP", ROLE_SYSTEM_RADIOBUTTON, checked, 0},
      {"CheckListBox1", L"入るチャンネル", ROLE_SYSTEM_LIST, 0, unavailable},
      {"Edit3", L"チャンネルを追加", ROLE_SYSTEM_TEXT, 0, unavailable},
      {"Button1", L"を追加", ROLE_SYSTEM_PUSHBUTTON, 0, unavailable},
      {"Button2", L"選択しているチャンネルを削除", ROLE_SYSTEM_PUSHBUTTON, 0, 0},
      {"Button3", L"保存", ROLE_SYSTEM_PUSHBUTTON, unavailable, 0},
      {"Button4", L"読み込み", ROLE_SYSTEM_PUSHBUTTON, 0, unavailable},
      {"ComboBox3", L"チャンネル", ROLE_SYSTEM_COMBOBOX, 0, 0},
      {"Edit2", L"メッセージ", ROLE_SYSTEM_TEXT, 0, unavailable},
      {"Label8", L"チェックを付けたチャンネルに自動接続します。", ROLE_SYSTEM_STATICTEXT, 0, 0},
      {"GroupBox4", L"スタートチャンネル", ROLE_SYSTEM_GROUPING, 0, 0},
      {"Label5", L"接続先", ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_INVISIBLE, 0},
  };
  for (const Row& row : rows) {
    // An unknown control name would insert an empty element here, which then fails on name and
    // role.
    const Read& read = byName[row.control];
    EXPECT_EQ(read.name, row.name) << row.control;
    EXPECT_EQ(read.role, row.role) << row.control;
    EXPECT_EQ(read.state & row.on, row.on) << row.control;
    EXPECT_EQ(read.state & row.off, 0) << row.control;
  }
  // The channel list's entries, by name and mark.
  const std::vector<Read>& entries = byName["CheckListBox1"].parts;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, L"#first");
  EXPECT_EQ(entries[1].name, L"#second");
  for (const Read& entry : entries) EXPECT_EQ(entry.role, ROLE_SYSTEM_LISTITEM);
  EXPECT_EQ(entries[0].state & checked, checked);
  EXPECT_EQ(entries[1].state & checked, 0);
  // The port field's arrows and dial.
  std::vector<std::wstring> parts;
  for (const Read& part : byName["DSE1"].parts) {
    parts.push_back(part.name);
    EXPECT_EQ(part.role, ROLE_SYSTEM_PUSHBUTTON) << win32::Utf8(part.name);
  }
  // The order counts as well: up, down, then the dial, which the last check takes from the back.
  EXPECT_EQ(parts, (std::vector<std::wstring>{L"増やす", L"減らす", L"ダイヤル"}));
  EXPECT_EQ(byName["DSE1"].value, Text("DSE1"));
  // Without this, two empty texts would pass the comparison above.
  EXPECT_FALSE(byName["DSE1"].value.empty());
  // Its range, which MSAA can only describe; the dial says how it is used.
  EXPECT_EQ(byName["DSE1"].description, L"1 から 65535 までの数");
  EXPECT_EQ(byName["DSE1"].parts.back().description, win32::Wide(dialspin::DialDescription));
}

}  // namespace
