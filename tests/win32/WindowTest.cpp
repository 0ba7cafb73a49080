// The Windows window, driven as a user drives it: clicks, keys, drops and the answers of its
// dialogs, then read back from its controls and from the files it writes.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "profile/Form.h"
#include "profile/FormLayout.h"
#include "profile/Marks.h"
#include "profile/Texts.h"
#include "tests/win32/WindowHarness.h"
#include "win32/DialSpinEdit.h"
#include "win32/WinText.h"

namespace {

using qstest::ReadBytes;
using qstest::WriteBytes;
using win32::Wide;

// A channel settings file as the program writes it (CR LF, a blank line between sections).
std::string FileOf(std::initializer_list<const char*> lines) {
  std::string bytes;
  // An empty string gives a bare CR LF, which is the blank line between sections. The last line
  // gets its line end too.
  for (const char* line : lines) bytes += std::string(line) + "\r\n";
  return bytes;
}

class WindowTest : public qstest::TWindowFixture {
 protected:
  // Gives group A the servers x and y, the last without a line end, and group B the server z. In
  // the group list A is entry 0, B is 1 and the other servers are 2. Call it before anything that
  // creates the window.
  void PutCatalogue() {
    WriteBytes(Servers() + "A.txt", "x\r\ny");
    WriteBytes(Servers() + "B.txt", "z\r\n");
  }
  // An entry of the channel list, clicked on its text (right of the check box).
  void ClickEntry(int item) {
    RECT row;
    // The rectangle is in the list's client coordinates, as ClickAt needs them. The row must be
    // scrolled into view for the click to reach it.
    SendMessageW(Control("CheckListBox1"), LB_GETITEMRECT, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(&row));
    ClickAt(Control("CheckListBox1"), row.right - 4, (row.top + row.bottom) / 2);
  }
  void ClickCheckBox(int item) {
    RECT row;
    SendMessageW(Control("CheckListBox1"), LB_GETITEMRECT, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(&row));
    // Three pixels in from the row's left edge lies on the check box, so the click turns the mark
    // over.
    ClickAt(Control("CheckListBox1"), row.left + 3, (row.top + row.bottom) / 2);
  }
  void Save(const std::string& path) {
    // The answer is queued first because the hook takes it during the click. An answer that no
    // dialog takes stays queued for the next one.
    FileAnswers.push_back(Wide(path));
    Click("Button3");
  }
  void Load(const std::string& path) {
    FileAnswers.push_back(Wide(path));
    Click("Button4");
  }
};

TEST_F(WindowTest, OpensWithTheCatalogueAndTheDefaults) {
  PutCatalogue();
  Window();
  EXPECT_EQ(ListEntries("ComboBox1"),
            (std::vector<std::wstring>{L"A", L"B", Wide(profile::OtherServers())}));
  EXPECT_EQ(Selected("ComboBox1"), 0);
  // Entry 0 is group A; its y counts although no line end follows it in the file.
  EXPECT_EQ(ListEntries("ComboBox2"), (std::vector<std::wstring>{L"x", L"y"}));
  EXPECT_EQ(Text("ComboBox2"), L"x");
  EXPECT_EQ(Text("DSE1"), L"6667");
  EXPECT_EQ(SendMessageW(Control("RB7"), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(Control("RB6"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_FALSE(IsWindowEnabled(Control("Button3")));
  // The start list is quite empty at first. Its entry for no start channel comes with the first
  // channel added.
  EXPECT_TRUE(ListEntries("ComboBox3").empty());
  EXPECT_TRUE(Errors.empty());

  wchar_t caption[128] = {};
  GetWindowTextW(Window().Handle(), caption, 128);
  EXPECT_EQ(caption, Wide(profile::WindowLayout().Caption));
}

TEST_F(WindowTest, EveryControlStandsWhereTheLayoutPutsItAtTheScreensScale) {
  Window();
  // Expected places are worked out at the window's own scale, so the test holds on a screen of
  // another scale too.
  const UINT dpi = Window().Dpi();
  RECT client;
  GetClientRect(Window().Handle(), &client);
  EXPECT_EQ(client.right, win32::Scale(profile::WindowLayout().ClientWidth, dpi));
  EXPECT_EQ(client.bottom, win32::Scale(profile::WindowLayout().ClientHeight, dpi));
  using profile::TControl;
  for (const TControl id :
       {TControl::Edit1, TControl::DSE1, TControl::Button3, TControl::Button4, TControl::Edit2}) {
    const profile::TControlLayout& control = profile::Control(id);
    const std::string_view name = profile::ControlName(id);
    RECT place;
    GetWindowRect(Window().Control(id), &place);
    // A null source window means screen coordinates. The rectangle is passed as two points, its
    // top left and bottom right corners.
    MapWindowPoints(nullptr, Window().Handle(), reinterpret_cast<POINT*>(&place), 2);
    int left = control.Left, top = control.Top;
    // The layout gives places relative to the parent, so the parents' offsets are added up: a
    // control at 10 in a parent at 20 is expected at the scaled 30. Adding before scaling keeps
    // the rounding to a single step.
    for (std::optional<TControl> parent = control.Parent; parent;) {
      left += profile::Control(*parent).Left;
      top += profile::Control(*parent).Top;
      parent = profile::Control(*parent).Parent;
    }
    EXPECT_EQ(place.left, win32::Scale(left, dpi)) << name;
    EXPECT_EQ(place.top, win32::Scale(top, dpi)) << name;
    EXPECT_EQ(place.right - place.left, win32::Scale(control.Width, dpi)) << name;
  }
  EXPECT_FALSE(IsWindowVisible(Control("Label5"))) << "the server field has no visible label";
}

TEST_F(WindowTest, TabVisitsTheControlsInTheWindowsOrder) {
  // A channel and a name together enable Button3. Without them Tab would pass it by and the round
  // would be one stop shorter.
  AddChannels({L"#a"});
  SetText("Edit1", L"name");
  SetFocus(Control("ComboBox1"));
  std::vector<std::string_view> visited{"ComboBox1"};
  const auto layout = profile::FormLayout();
  // Thirteen Tabs from ComboBox1 lead through the other twelve stops and back to it, which gives
  // fourteen names.
  for (int i = 0; i < 13; ++i) {
    Key(GetFocus(), VK_TAB);
    HWND focus = GetFocus();
    // In the server field the focus sits on the inner edit control, which has no entry in the
    // layout, so it is counted as ComboBox2.
    if (focus == Window().ServerEdit()) focus = Control("ComboBox2");
    // The question mark stays when the focus is on no control of the layout, and so shows up in
    // the failed comparison.
    std::string_view name = "?";
    for (const auto& control : layout)
      if (Window().Control(control.Id) == focus) name = profile::ControlName(control.Id);
    visited.push_back(name);
  }
  // Of the two radio buttons only the checked one; the save button, being enabled, too.
  EXPECT_EQ(visited,
            (std::vector<std::string_view>{"ComboBox1", "Edit1", "DSE1", "RB7", "CheckListBox1",
                                           "Edit3", "Button1", "Button2", "Button3", "Button4",
                                           "ComboBox2", "ComboBox3", "Edit2", "ComboBox1"}));
}

// A netbook's screen at 150 %: the window is no larger than the screen's free part, and the
// form scrolls so that Tab and the wheel reach every control, 「保存」 and 「読み込み」 at the
// bottom too.
TEST_F(WindowTest, OnASmallScreenTheWindowFitsAndTheFormScrollsToEveryControl) {
  const RECT work{0, 0, 1024, 600};
  // Set before AddChannels creates the window, so the small screen counts from the window's
  // creation on.
  const rtl::THookOverride<win32::WorkAreaHook> smallScreen(win32::SetWorkAreaHook,
                                                            [work](HMONITOR) { return work; });
  AddChannels({L"#a"});
  SetText("Edit1", L"name");
  const HWND window = Window().Handle();
  RECT suggested;
  GetWindowRect(window, &suggested);
  // The message Windows sends when the scale changes, with the new value in both words: 144 is 150
  // % of 96. The suggested rectangle is just the window's present one, so fitting the screen is
  // left to the window.
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  Pump();
  // The rest would test nothing at another scale, so the test stops here if the change did not
  // take.
  ASSERT_EQ(Window().Dpi(), 144U);

  RECT outer;
  GetWindowRect(window, &outer);
  EXPECT_GE(outer.left, work.left);
  EXPECT_GE(outer.top, work.top);
  EXPECT_LE(outer.right, work.right);
  EXPECT_LE(outer.bottom, work.bottom);
  RECT client;
  GetClientRect(window, &client);
  // True only when the whole control lies in the client area. One that is scrolled off at the top
  // has a negative top and fails.
  auto inView = [&](const char* name) {
    RECT place;
    GetWindowRect(Control(name), &place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    return place.left >= 0 && place.top >= 0 && place.right <= client.right &&
           place.bottom <= client.bottom;
  };

  // The Tab key's round, as the window's order has it, each control shown as it comes.
  const char* const round[] = {"Edit1",     "DSE1",    "RB7",      "CheckListBox1", "Edit3",
                               "Button1",   "Button2", "Button3",  "Button4",       "ComboBox2",
                               "ComboBox3", "Edit2",   "ComboBox1"};
  // The focus starts on ComboBox1, so the first Tab must reach the first name of the round and the
  // last must come back here.
  SetFocus(Control("ComboBox1"));
  Pump();
  for (const char* name : round) {
    Key(GetFocus(), VK_TAB);
    // The focus may be on a control's inner edit; the loop below climbs to the one standing
    // directly on the window.
    HWND focus = GetFocus();
    while (focus && GetParent(focus) != window) focus = GetParent(focus);
    EXPECT_EQ(focus, Control(name)) << name;
    EXPECT_TRUE(inView(name)) << name;
  }

  // The wheel: up to the top, where the buttons at the bottom are out of view, then down to them.
  for (int notch = 0; notch < 20; ++notch)
    SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  Pump();
  EXPECT_TRUE(inView("ComboBox1"));
  // Proves that the form really is taller than the window. Otherwise the checks after scrolling
  // down would pass without any scrolling.
  EXPECT_FALSE(inView("Button3")) << "the form needs no scrolling at this size";
  // The wheel's turn is a signed 16-bit value in the high word. The cast makes -120 into 0xFF88
  // and keeps its sign out of other bits.
  for (int notch = 0; notch < 20; ++notch)
    SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  Pump();
  EXPECT_TRUE(inView("Button3"));
  EXPECT_TRUE(inView("Button4"));
}

TEST_F(WindowTest, ChoosingAGroupFillsTheServerField) {
  PutCatalogue();
  Window();
  // Text typed before the first choice shows that choosing a group replaces it.
  SetText("ComboBox2", L"typed");
  struct Row {
    const char* name;
    int group;
    std::vector<std::wstring> servers;
    std::wstring text;
  };
  // The rows run on one window in this order, each starting from what the last one left. The last
  // row goes back to group 0 to show that its servers are filled in again.
  for (const Row& row :
       {Row{"second group", 1, {L"z"}, L"z"}, Row{"other servers empty the field", 2, {}, L""},
        Row{"first group again", 0, {L"x", L"y"}, L"x"}}) {
    // The selection alone tells the window nothing. The notification after it is sent, not posted,
    // so the fields can be read at once without pumping.
    SendMessageW(Control("ComboBox1"), CB_SETCURSEL, static_cast<WPARAM>(row.group), 0);
    SendMessageW(Window().Handle(), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(Control("ComboBox1")), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Control("ComboBox1")));
    EXPECT_EQ(ListEntries("ComboBox2"), row.servers) << row.name;
    EXPECT_EQ(Text("ComboBox2"), row.text) << row.name;
  }
}

TEST_F(WindowTest, CatalogueFilesNamedBeyondTheCodePageAreGroups) {
  // The path is built from wide text, so names outside the system's code page reach the disk
  // unchanged.
  const std::filesystem::path servers = std::filesystem::path(win32::Wide(Servers()));
  for (const std::wstring name : {L"IRCnet日本.txt", L"한국어.txt"})
    std::ofstream(servers / name, std::ios::binary) << "irc.example.net\r\n";
  Window();
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(ListEntries("ComboBox1"),
            (std::vector<std::wstring>{L"IRCnet日本", L"한국어", Wide(profile::OtherServers())}));
  EXPECT_EQ(Text("ComboBox2"), L"irc.example.net");
}

TEST_F(WindowTest, ACatalogueFileThatCannotBeReadIsReportedAndTheWindowOpens) {
  WriteBytes(Servers() + "A.txt", "x\r\n");
  // A folder with a catalogue file's name makes reading fail on any machine, without touching
  // access rights.
  Folder().Folder("Servers\\B.txt");
  Window();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find(L"B.txt"), std::wstring::npos) << win32::Utf8(Errors[0]);
  // The unreadable file still has its group, but the entry for the other servers is missing and
  // nothing is selected.
  EXPECT_EQ(ListEntries("ComboBox1"), (std::vector<std::wstring>{L"A", L"B"}));
  EXPECT_EQ(Selected("ComboBox1"), -1);
}

TEST_F(WindowTest, AddingChannels) {
  struct Row {
    const char* name;
    std::wstring typed;
    std::wstring added;
  };
  // The rows add to one list, so the newest entry is always the last one.
  for (const Row& row :
       {Row{"a name gets #", L"general", L"#general"}, Row{"# stays", L"#chat", L"#chat"},
        Row{"& stays", L"&local", L"&local"}, Row{"+ stays", L"+news", L"+news"},
        Row{"! stays", L"!chan", L"!chan"}, Row{"Japanese gets #", L"日本語", L"#日本語"}}) {
    SetText("Edit3", row.typed);
    Click("Button1");
    const std::vector<std::wstring> entries = ListEntries("CheckListBox1");
    // Asserted rather than expected, because back() on an empty vector is undefined.
    ASSERT_FALSE(entries.empty()) << row.name;
    EXPECT_EQ(entries.back(), row.added) << row.name;
    EXPECT_TRUE(CheckMarks().back()) << row.name;
    EXPECT_EQ(Text("Edit3"), L"") << row.name;
  }
  EXPECT_EQ(ListEntries("ComboBox3").front(), Wide(profile::NoStartChannel()));
  // Six channels and the entry for no start channel.
  EXPECT_EQ(ListEntries("ComboBox3").size(), 7u);
}

TEST_F(WindowTest, ANameInTheListIsNotAddedAgainAndKeepsItsMark) {
  AddChannels({L"#chat"});
  // The mark is taken off first. A second adding that put in a new row or set the mark again would
  // then show.
  ClickCheckBox(0);
  ASSERT_EQ(CheckMarks(), std::vector<bool>{false});
  AddChannels({L"#Chat"});
  EXPECT_EQ(ListEntries("CheckListBox1"), std::vector<std::wstring>{L"#chat"});
  EXPECT_EQ(CheckMarks(), std::vector<bool>{false});
  EXPECT_EQ(Text("Edit3"), L"");
}

TEST_F(WindowTest, NothingToAddAndRefusedNames) {
  Click("Button1");
  EXPECT_TRUE(ListEntries("CheckListBox1").empty());
  EXPECT_TRUE(ListEntries("ComboBox3").empty()) << "an empty field changes nothing";
  EXPECT_TRUE(Errors.empty());

  SetText("Edit3", L"a b");
  Click("Button1");
  ASSERT_EQ(Errors.size(), 1u);
  // The refusal quotes the name with its #, so the prefix is put on before the name is checked.
  EXPECT_EQ(Errors[0], Wide(profile::RefusalText(u"#a b")));
  EXPECT_EQ(Text("Edit3"), L"a b") << "the typed text stays for correcting";
  EXPECT_TRUE(ListEntries("CheckListBox1").empty());

  // Enter in the field is no click of the button.
  SetText("Edit3", L"x");
  SetFocus(Control("Edit3"));
  Key(Control("Edit3"), VK_RETURN);
  EXPECT_TRUE(ListEntries("CheckListBox1").empty());
}

TEST_F(WindowTest, DeletingChannelsAndTheStartList) {
  AddChannels({L"#a", L"#b", L"#c"});
  // Adding selects nothing, so this click has no entry to delete.
  Click("Button2");
  EXPECT_EQ(ListEntries("CheckListBox1").size(), 3u) << "nothing selected, nothing deleted";

  // Entry 0 stands for no start channel, so channel n of the list is entry n + 1 here.
  Pick("ComboBox3", 2);  // #b
  ClickEntry(0);
  Click("Button2");
  EXPECT_EQ(ListEntries("CheckListBox1"), (std::vector<std::wstring>{L"#b", L"#c"}));
  // Deleting #a moves #b from entry 2 to entry 1, so the text is compared and not the index.
  EXPECT_EQ(Text("ComboBox3"), L"#b") << "another channel's delete keeps the start channel";
  EXPECT_EQ(Selected("CheckListBox1"), -1);

  // A delete leaves nothing selected, so the next entry has to be clicked again. Row 0 is #b by
  // now.
  ClickEntry(0);
  Key(Control("CheckListBox1"), VK_DELETE);
  EXPECT_EQ(ListEntries("CheckListBox1"), std::vector<std::wstring>{L"#c"});
  EXPECT_EQ(Selected("ComboBox3"), 0) << "the start channel's delete falls back to none";

  SetText("Edit1", L"name");
  EXPECT_TRUE(IsWindowEnabled(Control("Button3")));
  // Deletes the last channel while the name is still filled in, so it is the empty list that
  // disables Button3.
  ClickEntry(0);
  Click("Button2");
  // After the last channel goes, the entry for no start channel stays, unlike in a new window,
  // where the list is empty.
  EXPECT_EQ(ListEntries("ComboBox3"), std::vector<std::wstring>{Wide(profile::NoStartChannel())});
  EXPECT_EQ(Selected("ComboBox3"), 0);
  EXPECT_FALSE(IsWindowEnabled(Control("Button3")));
}

TEST_F(WindowTest, ReorderingByKeysAndByDragKeepsMarksAndTheStartList) {
  AddChannels({L"#a", L"#b", L"#c"});
  // One mark that differs from the others shows whether marks move along with their names.
  ClickCheckBox(1);  // #b unchecked
  ClickEntry(1);
  Key(Control("CheckListBox1"), VK_UP, {VK_MENU});
  EXPECT_EQ(ListEntries("CheckListBox1"), (std::vector<std::wstring>{L"#b", L"#a", L"#c"}));
  EXPECT_EQ(CheckMarks(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(Selected("CheckListBox1"), 0);
  // The entry is already at the top, so this key must leave the order alone.
  Key(Control("CheckListBox1"), VK_UP, {VK_MENU});
  EXPECT_EQ(ListEntries("CheckListBox1")[0], L"#b") << "the first entry goes no higher";

  // Two steps take #b from row 0 to row 2: first #a, #b, #c, then #a, #c, #b.
  Key(Control("CheckListBox1"), VK_DOWN, {VK_SHIFT});
  Key(Control("CheckListBox1"), VK_DOWN, {VK_SHIFT});
  EXPECT_EQ(ListEntries("CheckListBox1"), (std::vector<std::wstring>{L"#a", L"#c", L"#b"}));
  EXPECT_EQ(ListEntries("ComboBox3"),
            (std::vector<std::wstring>{Wide(profile::NoStartChannel()), L"#a", L"#c", L"#b"}));

  // A drag of #b from the last row to the first.
  const HWND list = Control("CheckListBox1");
  // Both rows are measured before the drag, since the rows change places during it.
  RECT first, last;
  SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&last));
  const int x = last.right - 4;
  // The button goes down on the last row and the pointer passes the middle row on its way up, as a
  // real drag does. The messages are sent directly, so they run in this order.
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, last.top + 2));
  SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, (last.top + first.top) / 2));
  SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, first.top + 2));
  SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(x, first.top + 2));
  Pump();
  EXPECT_EQ(ListEntries("CheckListBox1"), (std::vector<std::wstring>{L"#b", L"#a", L"#c"}));
  EXPECT_EQ(CheckMarks(), (std::vector<bool>{false, true, true}));
  // Entry 0 is the one for no start channel, so the first channel is entry 1.
  EXPECT_EQ(ListEntries("ComboBox3")[1], L"#b");
}

TEST_F(WindowTest, AClickOnAnEntryPastTheSixtyFiveThousandthTakesThatEntry) {
  // A list box's hit test answers in 16 bits; a file may hold more channels than that.
  constexpr int kChannels = 70000;
  // Cut to 16 bits, 69000 becomes 69000 - 65536 = 3464, so a wrong hit would change the mark of
  // row 3464.
  constexpr int kClicked = 69000;
  std::string bytes =
      "[Dest]\r\nName=n\r\n[Channels]\r\nCount=" + std::to_string(kChannels) + "\r\n";
  // No AutoConnect lines are written. The entries then load as checked, so the one mark taken off
  // below can be counted.
  for (int n = 1; n <= kChannels; ++n)
    bytes += "Name." + std::to_string(n) + "=#c" + std::to_string(n) + "\r\n";
  const std::string path = Folder().File("many.qchannel");
  WriteBytes(path, bytes);
  Load(path);
  // Also guards the index into the marks further down.
  ASSERT_EQ(CheckMarks().size(), static_cast<std::size_t>(kChannels));
  // Scrolls the row into view, so that its rectangle lies in the client area and fits the 16-bit
  // coordinates of a click.
  SendMessageW(Control("CheckListBox1"), LB_SETTOPINDEX, kClicked, 0);
  ClickCheckBox(kClicked);
  // Kept in one copy, because each call builds the marks of all 70000 entries anew.
  const std::vector<bool> marks = CheckMarks();
  EXPECT_FALSE(marks[kClicked]);
  EXPECT_EQ(std::count(marks.begin(), marks.end(), false), 1) << "no other entry's mark changes";
}

TEST_F(WindowTest, TypingInTheChannelListFindsAnEntry) {
  AddChannels({L"#alpha", L"#beta", L"#Bravo", L"&local", L"#chat"});
  // Puts the caret on row 0, where the first search starts.
  ClickEntry(0);
  struct Row {
    const char* name;
    bool pause;  // a new search, the last one's characters forgotten
    std::wstring typed;
    int selected;
  };
  // Each row goes on from the selection before it. The R makes the search #bR and finds #Bravo,
  // row 2. After & has led to row 3, the first # goes on to #chat, row 4, and the second passes
  // the end and stops at #alpha, row 0.
  for (const Row& row : {Row{"the start of a name, from the caret's entry", false, L"#b", 1},
                         Row{"a further character, letter case ignored", false, L"R", 2},
                         Row{"after a pause, a new start", true, L"&", 3},
                         Row{"a character again steps on, past the end", true, L"##", 0},
                         Row{"a character no name starts with moves nothing", true, L"x", 0}}) {
    // Waits a little longer than the system's double-click time, so that the list has forgotten
    // the characters typed before.
    if (row.pause) Sleep(GetDoubleClickTime() + 100);
    Type(Control("CheckListBox1"), row.typed);
    EXPECT_EQ(Selected("CheckListBox1"), row.selected) << row.name;
  }
}

TEST_F(WindowTest, TheSaveButtonFollowsTheNameAndTheChannels) {
  struct Row {
    const char* name;
    std::wstring destination;
    bool channel;
    bool enabled;
  };
  // The rows share one window, so a channel is added or deleted only where a row differs from the
  // one before it. The row with both keeps the channel of the row above and adds just the name.
  for (const Row& row : {Row{"neither", L"", false, false}, Row{"a name only", L"n", false, false},
                         Row{"a channel only", L"", true, false}, Row{"both", L"n", true, true},
                         Row{"blanks are a name", L"  ", true, true}}) {
    SetText("Edit1", row.destination);
    const int count = static_cast<int>(ListEntries("CheckListBox1").size());
    if (row.channel && count == 0) AddChannels({L"#a"});
    if (!row.channel && count > 0) {
      ClickEntry(0);
      Click("Button2");
    }
    EXPECT_EQ(IsWindowEnabled(Control("Button3")) != FALSE, row.enabled) << row.name;
    // The button's tip must give the same reason as the check of the name and the channel count,
    // here 1 or 0.
    EXPECT_EQ(Window().HintOf(Control("Button3")),
              Wide(profile::SaveReadiness(win32::U16(row.destination), row.channel ? 1 : 0).Hint))
        << row.name;
  }
}

TEST_F(WindowTest, SavesByteForByteAndConfirms) {
  PutCatalogue();
  SetText("Edit1", L"Sample Network");
  SetText("ComboBox2", L"irc.example.net");
  SetText("DSE1", L"6697");
  Click("RB6");
  AddChannels({L"lobby", L"#help"});
  // Takes the mark off the second channel, which the file must show as AutoConnect.2=0.
  ClickCheckBox(1);
  // Entry 1 is the first channel, #lobby, which was typed without its #.
  Pick("ComboBox3", 1);
  SetText("Edit2", L"こんにちは");
  const std::string path = Folder().File("out.qchannel");
  Save(path);
  EXPECT_TRUE(Errors.empty());
  // The message's five characters are expected as ten bytes, where UTF-8 would take fifteen. So
  // UseUTF8=1 is a setting the file carries and not the encoding of the file itself.
  EXPECT_EQ(ReadBytes(path),
            FileOf({"[Dest]", "Name=Sample Network", "Server=irc.example.net", "Port=6697",
                    "UseUTF8=1", "", "[Channels]", "Count=2", "Name.1=#lobby", "AutoConnect.1=1",
                    "Name.2=#help", "AutoConnect.2=0", "", "[Start]", "Channel=#lobby",
                    "Message=\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd", ""}));
  EXPECT_EQ(Messages, std::vector<std::wstring>{Wide(profile::SavedMessage("out.qchannel"))});

  // Loaded into a fresh form, every field comes back.
  const profile::TFormText saved = Window().FormText();
  SetText("Edit1", L"");
  AddChannels({L"#other"});
  Load(path);
  EXPECT_EQ(Window().FormText(), saved);
  EXPECT_EQ(Selected("ComboBox1"), 2) << "a server of no group: the other servers";
}

TEST_F(WindowTest, LoadingFindsTheServersGroupAndTheStartChannel) {
  PutCatalogue();
  const std::string path = Folder().File("in.qchannel");
  // Several gaps in one file: the port is below the range, three channels are counted but two
  // named, the second has no AutoConnect, and no UseUTF8 is given. Server and start channel differ
  // from their matches in letter case.
  WriteBytes(path, FileOf({"[Dest]", "Name=n", "Server=Z", "Port=0", "[Channels]", "Count=3",
                           "Name.1=#a", "AutoConnect.1=0", "Name.2=b", "[Start]", "Channel=#A"}));
  Load(path);
  EXPECT_EQ(Selected("ComboBox1"), 1) << "letter case ignored";
  EXPECT_EQ(Text("ComboBox2"), L"Z") << "the file's letter case";
  // Port 0 is raised to 1, the lowest the field takes.
  EXPECT_EQ(Text("DSE1"), L"1");
  // A name from a file gets no # put before it, and the third channel, counted but not named, is
  // an empty entry.
  EXPECT_EQ(ListEntries("CheckListBox1"), (std::vector<std::wstring>{L"#a", L"b", L""}));
  // A missing AutoConnect counts as checked, for the second channel and for the unnamed third.
  EXPECT_EQ(CheckMarks(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(Selected("ComboBox3"), 1);
  EXPECT_EQ(SendMessageW(Control("RB7"), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(IsWindowEnabled(Control("Button3")));

  // A name that is no file loads the defaults and creates nothing.
  const std::string missing = Folder().File("missing.qchannel");
  // The form is full from the file before, so anything the defaults failed to clear would be seen.
  Load(missing);
  EXPECT_EQ(Window().FormText(), profile::DefaultForm());
  EXPECT_TRUE(ListEntries("CheckListBox1").empty()) << "no rows left of the last file";
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(IsWindowEnabled(Control("Button3")));
  EXPECT_TRUE(Errors.empty());
}

TEST_F(WindowTest, LoadingSetsTheEncodingEitherWay) {
  struct Row {
    const char* name;
    const char* line;
    bool utf8;
  };
  // The rows run on one window: the second loads the same setting again, the third must switch
  // back from it.
  for (const Row& row : {Row{"to UTF-8", "UseUTF8=1", true}, Row{"kept", "UseUTF8=1", true},
                         Row{"back to ISO-2022-JP", "UseUTF8=0", false}}) {
    const std::string path = Folder().File("encoding.qchannel");
    WriteBytes(path, FileOf({"[Dest]", "Name=n", row.line}));
    Load(path);
    EXPECT_EQ(SendMessageW(Control("RB6"), BM_GETCHECK, 0, 0) == BST_CHECKED, row.utf8) << row.name;
    // The two radio buttons must be opposite each time, so both are checked and not just the one
    // that gets the mark.
    EXPECT_EQ(SendMessageW(Control("RB7"), BM_GETCHECK, 0, 0) == BST_CHECKED, !row.utf8)
        << row.name;
    EXPECT_EQ(Window().FormText().Encoding == irc::TEncoding::Utf8, row.utf8) << row.name;
  }
}

TEST_F(WindowTest, CancelledDialogsChangeNothing) {
  SetText("Edit1", L"n");
  AddChannels({L"#a"});
  const profile::TFormText before = Window().FormText();
  // One cancel for each dialog, queued just before the click that opens it.
  FileAnswers.push_back(std::nullopt);
  Click("Button3");
  FileAnswers.push_back(std::nullopt);
  Click("Button4");
  EXPECT_EQ(Window().FormText(), before);
  EXPECT_TRUE(Messages.empty());
  // The folder held nothing but Servers at the start, so a file written in spite of the cancel
  // would be listed.
  EXPECT_TRUE(Folder().Entries() == std::vector<std::string>{"Servers"});
}

TEST_F(WindowTest, RefusalsNameEveryFieldBeforeTheDialogOpens) {
  SetText("Edit1", L"😀");
  AddChannels({L"#a"});
  // An emptied port is a fault in a second field, next to the name set above.
  SetText("DSE1", L"");
  Click("Button3");  // no file answer: a dialog would fail the test
  // All problems come in a single box, not in one box for each field.
  ASSERT_EQ(Errors.size(), 1u);
  profile::TFormText form = Window().FormText();
  // The expected text is worked out from the form as the window holds it, so the box has to list
  // the same problems in the same order.
  EXPECT_EQ(Errors[0], Wide(profile::Describe(profile::EncodeForm(form).Problems)));
  EXPECT_EQ(GetFocus(), Control("DSE1")) << "the port field is where to put it right";
}

TEST_F(WindowTest, AFileThatIsNoChannelFileIsReplacedOnlyOnYes) {
  SetText("Edit1", L"n");
  AddChannels({L"#a"});
  const std::string path = Folder().File("notes.txt");
  const std::string notes = "my notes\r\n";
  struct Row {
    const char* name;
    bool answer;
    bool written;
  };
  for (const Row& row : {Row{"No keeps the file", false, false}, Row{"Yes saves", true, true}}) {
    // Written anew for each row, so that each one starts with the same foreign file.
    WriteBytes(path, notes);
    // Asked for after the file is written, since the question depends on what stands at the path.
    // The dereference relies on there being one for these notes.
    const std::wstring question = Wide(*profile::SaveQuestion(path));
    // The counts below are for one row, so the texts of the row before are dropped.
    Messages.clear();
    Questions.clear();
    QuestionAnswers.push_back(row.answer);
    Save(path);
    ASSERT_EQ(Questions.size(), 1u) << row.name;
    EXPECT_EQ(Questions[0], question) << row.name;
    EXPECT_EQ(ReadBytes(path) != notes, row.written) << row.name;
    // The confirming message comes only when the file was written; a No ends without one.
    EXPECT_EQ(Messages.size(), row.written ? 1u : 0u) << row.name;
  }
}

TEST_F(WindowTest, FileNamesBeyondTheCodePageSaveAndLoad) {
  SetText("Edit1", L"n");
  AddChannels({L"#a"});
  // The second name mixes Greek, Korean and an emoji, which no single old code page holds
  // together.
  for (const std::wstring name : {L"日本語の設定.qchannel", L"Ελληνικά 한국어 😀.qchannel"}) {
    const std::wstring path = Wide(Folder().Slash()) + name;
    Messages.clear();
    FileAnswers.push_back(path);
    Click("Button3");
    EXPECT_TRUE(Errors.empty()) << win32::Utf8(name);
    // The message for an empty name is just the part after the name, so the wide name is put
    // before it here without a trip through narrow text.
    EXPECT_EQ(Messages, std::vector<std::wstring>{name + Wide(profile::SavedMessage(""))});
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(path)));

    // Cleared so that the name can only come back from the file.
    SetText("Edit1", L"");
    FileAnswers.push_back(path);
    Click("Button4");
    EXPECT_EQ(Text("Edit1"), L"n") << win32::Utf8(name);
  }
}

// A drop of files on the window, as the shell delivers it.
HDROP DropOf(const std::vector<std::wstring>& files) {
  // Starts at 1 for the extra null that ends the list; each name adds its own null. The names ab
  // and c need 1 + 3 + 2 = 6 characters.
  std::size_t characters = 1;
  for (const std::wstring& file : files) characters += file.size() + 1;
  // GHND gives zeroed memory, so the null that ends the list is there without being written.
  const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  // The names begin right behind the header, and pFiles is their distance in bytes from its start.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* names = reinterpret_cast<wchar_t*>(drop + 1);
  for (const std::wstring& file : files) {
    std::memcpy(names, file.c_str(), (file.size() + 1) * sizeof(wchar_t));
    names += file.size() + 1;
  }
  GlobalUnlock(memory);
  // Not freed here: as with a drop from the shell, the memory goes to the window that receives the
  // message.
  return static_cast<HDROP>(memory);
}

TEST_F(WindowTest, ADroppedFileIsLoaded) {
  const std::string path = Folder().File("dropped.qchannel");
  WriteBytes(path, FileOf({"[Dest]", "Name=dropped"}));
  struct Row {
    const char* name;
    std::vector<std::wstring> files;
    std::wstring shown;
  };
  // The folder and the pair of files must leave the name field empty. They come first, because the
  // single file fills it.
  for (const Row& row : {Row{"a folder", {Wide(Folder().File("Servers"))}, L""},
                         Row{"two files", {Wide(path), Wide(path)}, L""},
                         Row{"one file", {Wide(path)}, L"dropped"}}) {
    SendMessageW(Window().Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(row.files)), 0);
    Pump();
    EXPECT_EQ(Text("Edit1"), row.shown) << row.name;
  }
  EXPECT_EQ(Window().OpenDialog1.FileName(), Wide(path)) << "the open dialog starts there";
}

TEST_F(WindowTest, CtrlSSavesAndCtrlOLoads) {
  const std::string path = Folder().File("keys.qchannel");
  // With neither name nor channel there is nothing to save. No file answer is queued, so a dialog
  // opening here would fail the test by itself.
  Key(Control("Edit1"), 'S', {VK_CONTROL});
  EXPECT_TRUE(Messages.empty()) << "nothing to save yet: no dialog";
  SetText("Edit1", L"keys");
  AddChannels({L"#a"});
  FileAnswers.push_back(Wide(path));
  Key(Control("Edit1"), 'S', {VK_CONTROL});
  EXPECT_EQ(Messages.size(), 1u);
  // Cleared, so the name seen at the end must have come from the file.
  SetText("Edit1", L"");
  FileAnswers.push_back(Wide(path));
  Key(Control("Edit1"), 'O', {VK_CONTROL});
  EXPECT_EQ(Text("Edit1"), L"keys");
}

TEST_F(WindowTest, MarksWarnOfNamesAndMessagesIrcWouldChange) {
  AddChannels({L"#ｱｲｳ"});
  // The second argument is the row of the list whose tip is asked for.
  const std::wstring mark = Window().HintOf(Control("CheckListBox1"), 0);
  EXPECT_EQ(mark, Wide(profile::ChannelMarkText(u"#ｱｲｳ", irc::TEncoding::Iso2022Jp)));
  EXPECT_FALSE(mark.empty());
  Click("RB6");
  // Makes sure that there is no warning to show in UTF-8, so the list's own tip is the right
  // answer in the next check.
  EXPECT_TRUE(profile::ChannelMarkText(u"#ｱｲｳ", irc::TEncoding::Utf8).empty());
  EXPECT_EQ(Window().HintOf(Control("CheckListBox1"), 0), Wide(profile::ChannelListHint))
      << "no warning in UTF-8: the list's own tip";

  EXPECT_FALSE(IsWindowVisible(Window().MessageMark()));
  // RB6 has set UTF-8, where 600 of these characters take 1800 bytes, far beyond the 512 of an IRC
  // line.
  SetText("Edit2", std::wstring(600, L'あ'));
  EXPECT_TRUE(IsWindowVisible(Window().MessageMark()));
  EXPECT_FALSE(Window().HintOf(Control("Edit2")).empty());
  SetText("Edit2", L"short");
  EXPECT_FALSE(IsWindowVisible(Window().MessageMark()));
}

TEST_F(WindowTest, TheChannelListsTipTellsItsKeysWhereNoEntryWarns) {
  AddChannels({L"#plain", L"#ｱｲｳ"});
  const HWND list = Control("CheckListBox1");
  RECT last;
  SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&last));
  const int rowHeight = last.bottom - last.top;
  RECT client;
  GetClientRect(list, &client);
  // The last case points one row height below the last entry, and that spot must still be inside
  // the list.
  ASSERT_LT(last.bottom + rowHeight, client.bottom) << "room below the entries";
  const std::wstring keys = Wide(profile::ChannelListHint);
  struct Row {
    const char* name;
    int y;  // where the pointer rests, in the list's client area
    std::wstring tip;
  };
  // With rows 16 pixels high the pointer rests at 8, 24 and 48: the middle of the first row, the
  // middle of the second, and below both.
  for (const Row& row : {Row{"an entry without a warning", rowHeight / 2, keys},
                         Row{"an entry with a warning", last.top + rowHeight / 2,
                             Wide(profile::ChannelMarkText(u"#ｱｲｳ", irc::TEncoding::Iso2022Jp))},
                         Row{"below the entries", last.bottom + rowHeight, keys}}) {
    // The pointer's move comes first, since the tip depends on the row under it.
    SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(last.right / 2, row.y));
    // As the tip shows it: through the tool tip control, which asks the window.
    wchar_t shown[1024] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = Window().Handle();
    // The tool is known by the list's window handle, with the main window as its owner. Both must
    // match for the tool tip control to find it.
    tool.uId = reinterpret_cast<UINT_PTR>(list);
    tool.lpszText = shown;
    SendMessageW(Window().ToolTips(), TTM_GETTEXTW, std::size(shown),
                 reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(shown), row.tip) << row.name;
  }
}

// Puts text on the system's clipboard, as another program copies it.
void PutOnClipboard(HWND owner, const std::wstring& text) {
  // A failed assertion leaves just this function; the calling test goes on.
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  // The clipboard takes movable memory only. The count has one more for the closing null.
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  // From here on the memory belongs to the system, so it is neither freed nor used again.
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

TEST_F(WindowTest, PastedTextKeepsItsFirstLine) {
  // Window() creates the window here, as the clipboard needs an owner.
  PutOnClipboard(Window().Handle(), L"first\r\nsecond");
  for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
    SendMessageW(Control(name), WM_PASTE, 0, 0);
    EXPECT_EQ(Text(name), L"first") << name;
  }
  // The paste goes to the combo box's inner edit, where a user's paste would arrive.
  SendMessageW(Window().ServerEdit(), WM_PASTE, 0, 0);
  EXPECT_EQ(Text("ComboBox2"), L"first");
}

TEST_F(WindowTest, LoneSurrogatesFromOutsideAreRefusedWhereTheyEnter) {
  // Inside the program U+DC80..U+DCFF stand for the bytes of a loaded file that do not decode; a
  // save writes them back as those bytes.
  SetText("Edit1", L"n");
  AddChannels({L"#a"});
  // The text is written in two pieces because a hex escape takes in every hex digit after it: with
  // the B joined on, it would be part of the number.
  PutOnClipboard(Window().Handle(),
                 L"A\xDC80"
                 L"B");
  for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
    SendMessageW(Control(name), WM_PASTE, 0, 0);
    // The paste is refused as a whole: Edit1 keeps its old text and the empty fields stay empty,
    // without even the A.
    EXPECT_EQ(Text(name), name == std::string("Edit1") ? L"n" : L"") << name;
  }
  SendMessageW(Window().ServerEdit(), WM_PASTE, 0, 0);
  EXPECT_EQ(Text("ComboBox2"), L"");
  // One for each paste: three fields and the server field.
  ASSERT_EQ(Errors.size(), 4u);
  EXPECT_EQ(Errors[0], Wide(profile::LoneSurrogateRefusal));

  // Typed: a low half alone is refused; after its high half it completes the character.
  SetFocus(Control("Edit2"));
  // The first \xDC80 follows an A and is dropped with one alert. The second follows \xD83C, and
  // the pair makes U+1F080.
  Type(Control("Edit2"),
       L"A\xDC80"
       L"B\xD83C\xDC80");
  EXPECT_EQ(Text("Edit2"), L"AB\xD83C\xDC80");
  EXPECT_EQ(Alerts, 1);

  // A dropped file whose name has one would load another file, or the defaults.
  const std::wstring dropped = Wide(Folder().Slash()) +
                               L"A\xDC80"
                               L"B.qchannel";
  SendMessageW(Window().Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({dropped})), 0);
  Pump();
  // The typed half gave an alert and no error box, so the dropped file is the fifth error.
  EXPECT_EQ(Errors.size(), 5u);
  EXPECT_EQ(Text("Edit1"), L"n");
  EXPECT_EQ(ListEntries("CheckListBox1"), std::vector<std::wstring>{L"#a"});

  // A byte kept from a loaded file still saves back as that byte.
  const std::string path = Folder().File("kept.qchannel");
  WriteBytes(path, FileOf({"[Dest]",
                           "Name=A\x80"
                           "B",
                           "[Channels]", "Count=1", "Name.1=#a"}));
  FileAnswers.push_back(Wide(path));
  Click("Button4");
  // The byte 0x80 does not decode and is shown as U+DC80. Loading may put in the field what typing
  // and pasting may not.
  EXPECT_EQ(Text("Edit1"),
            L"A\xDC80"
            L"B");
  // Saves over the file just loaded. No answer to a question is queued, so being asked about it
  // would fail the test.
  FileAnswers.push_back(Wide(path));
  Click("Button3");
  EXPECT_NE(ReadBytes(path).find("Name=A\x80"
                                 "B\r\n"),
            std::string::npos);
  EXPECT_EQ(Errors.size(), 5u);
}

// Presses OK on the next message box this process shows, from another thread, as a user would.
class TBoxCloser {
 public:
  TBoxCloser()
      : FThread([this] {
          // Looks every 50 ms, at most 200 times, so a box that never comes ends the wait after
          // about ten seconds.
          for (int i = 0; i < 200 && !FClosed; ++i) {
            Sleep(50);
            EnumWindows(
                [](HWND window, LPARAM self) {
                  DWORD process = 0;
                  GetWindowThreadProcessId(window, &process);
                  wchar_t kind[16] = {};
                  GetClassNameW(window, kind, 16);
                  // The class name #32770 is the one Windows gives its dialog boxes. The process
                  // is compared so that another program's box is left alone.
                  if (process != GetCurrentProcessId() || std::wstring_view(kind) != L"#32770" ||
                      !IsWindowVisible(window))
                    return TRUE;
                  // Posted, so that the box's own loop on the test's thread handles it as a click
                  // on OK.
                  PostMessageW(window, WM_COMMAND, IDOK, 0);
                  reinterpret_cast<TBoxCloser*>(self)->FClosed = true;
                  // Stops the search at the first box found; returning TRUE above goes on to the
                  // next window.
                  return FALSE;
                },
                reinterpret_cast<LPARAM>(this));
          }
        }) {}
  // Waits for the thread, which uses this object, before its members go.
  ~TBoxCloser() { FThread.join(); }
  bool Closed() const { return FClosed; }

 private:
  // Declared before the thread: members are set up in this order, and the thread reads the flag as
  // soon as it runs.
  std::atomic<bool> FClosed = false;
  std::thread FThread;
};

TEST_F(WindowTest, TheFocusStartsOnTheFirstControlAndComesBackAfterABoxOrAnotherWindow) {
  Window();
  EXPECT_EQ(GetFocus(), Control("ComboBox1"));

  // Another window takes the activation and gives it back.
  SetFocus(Control("Edit3"));
  // This window belongs to the same thread, so Pump handles its messages too.
  const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                     100, 100, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  Pump();
  EXPECT_NE(GetFocus(), Control("Edit3"));
  DestroyWindow(other);
  SetForegroundWindow(Window().Handle());
  Pump();
  EXPECT_EQ(GetFocus(), Control("Edit3"));

  // The system's own box after a save, answered by a user's OK.
  SetText("Edit1", L"n");
  AddChannels({L"#a"});
  SetFocus(Control("Edit2"));
  // Takes the fixture's hook away so that a real message box opens. The old hook is kept and put
  // back after the box.
  const auto shown = win32::SetMessageHook(nullptr);
  {
    // Started before the key, because the box holds up this thread until it is answered.
    const TBoxCloser closer;
    FileAnswers.push_back(Wide(Folder().File("focus.qchannel")));
    // Returns only after the box has been closed, since the box runs its own message loop inside
    // this call.
    Key(Control("Edit2"), 'S', {VK_CONTROL});
    EXPECT_TRUE(closer.Closed());
  }
  win32::SetMessageHook(shown);
  Pump();
  EXPECT_EQ(GetFocus(), Control("Edit2"));
}

TEST_F(WindowTest, TheChannelListScrollsSidewaysToItsWidestName) {
  const HWND list = Control("CheckListBox1");
  RECT client;
  GetClientRect(list, &client);
  auto extent = [&] { return static_cast<int>(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0)); };
  auto scrollable = [&] {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    // nMax is the last position itself, so there is something to scroll once it reaches the page
    // size: with a page of 100, 99 just fits and 100 does not.
    return GetScrollInfo(list, SB_HORZ, &info) && info.nMax >= static_cast<int>(info.nPage) &&
           info.nPage > 0 && (GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);
  };
  AddChannels({L"#short"});
  EXPECT_LE(extent(), client.right);
  EXPECT_FALSE(scrollable());

  const std::wstring longName = L"#" + std::wstring(120, L'W');
  AddChannels({longName.c_str(), L"#mid"});
  // Kept for comparison with a loaded file that has a name of the same width.
  const int wide = extent();
  EXPECT_GT(wide, client.right);
  EXPECT_TRUE(scrollable());

  // Scrolled to its right end, a click on an entry's check box still finds it.
  SendMessageW(list, WM_HSCROLL, SB_RIGHT, 0);
  Pump();
  // Without a real scroll the next click would prove nothing.
  ASSERT_GT(GetScrollPos(list, SB_HORZ), 0);
  RECT row;
  SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  ClickAt(list, client.right / 2, (row.top + row.bottom) / 2);
  EXPECT_EQ(CheckMarks(), (std::vector<bool>{true, true, true})) << "the names, not the boxes";
  // Back at the left end, so that a click near the row's left edge lands on the check box again.
  SendMessageW(list, WM_HSCROLL, SB_LEFT, 0);
  ClickCheckBox(0);
  EXPECT_EQ(CheckMarks(), (std::vector<bool>{false, true, true}));

  // Deleting the widest name narrows the list; loading a file sets its width anew.
  ClickEntry(1);
  Click("Button2");
  EXPECT_EQ(ListEntries("CheckListBox1"), (std::vector<std::wstring>{L"#short", L"#mid"}));
  EXPECT_LE(extent(), client.right);
  EXPECT_FALSE(scrollable());
  const std::string path = Folder().File("wide.qchannel");
  // The long name is a temporary string; it lives until the whole call ends, so its c_str() is
  // valid while FileOf copies it.
  WriteBytes(path, FileOf({"[Dest]", "Name=n", "[Channels]", "Count=2", "Name.1=#a",
                           ("Name.2=#" + std::string(120, 'W')).c_str()}));
  Load(path);
  // The same 120 letters after the # must give exactly the width measured before.
  EXPECT_EQ(extent(), wide);
  // A load with a short name must also narrow the list that the file before made wide.
  WriteBytes(path, FileOf({"[Dest]", "Name=n", "[Channels]", "Count=1", "Name.1=#a"}));
  Load(path);
  EXPECT_LE(extent(), client.right);
}

TEST_F(WindowTest, TheServerFieldCompletesTypedTextFromTheGroupsServers) {
  // The order matters for the first match, and the capital letters of the third name for the case
  // where letter case must agree.
  WriteBytes(Servers() + "A.txt",
             "irc.tokyo.example\r\nirc.osaka.example\r\nIRC.Upper.example\r\n");
  Window();
  const HWND edit = Window().ServerEdit();
  struct Row {
    const char* name;
    std::wstring typed;
    std::wstring shown;
  };
  for (const Row& row :
       {Row{"the first entry it starts", L"irc.", L"irc.tokyo.example"},
        Row{"a later entry", L"irc.o", L"irc.osaka.example"},
        Row{"letter case agrees", L"irc.u", L"irc.u"}, Row{"no entry starts so", L"x", L"x"}}) {
    SetText("ComboBox2", L"");
    // The text is typed into the inner edit, since completing answers to typing and not to text
    // set by a program.
    SetFocus(edit);
    Type(edit, row.typed);
    EXPECT_EQ(Text("ComboBox2"), row.shown) << row.name;
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // For irc.o the selection runs from 5 to 17, the end of irc.osaka.example. Where nothing
    // completes, both ends are at the end of the typed text.
    EXPECT_EQ(start, row.typed.size()) << row.name << ": the completed rest is selected";
    EXPECT_EQ(end, row.shown.size()) << row.name;
  }
  // Tab keeps the whole name, and that is what a save writes; the next character replaces the
  // rest.
  SetText("ComboBox2", L"");
  SetFocus(edit);
  Type(edit, L"irc.t");
  Key(edit, VK_TAB);
  EXPECT_EQ(Window().FormText().Server, u"irc.tokyo.example");
  SetText("ComboBox2", L"");
  SetFocus(edit);
  // The t completes to irc.tokyo.example with the rest selected. The x then replaces that rest,
  // and no server starts with irc.tx.
  Type(edit, L"irc.tx");
  EXPECT_EQ(Text("ComboBox2"), L"irc.tx");
}

TEST_F(WindowTest, WithoutACatalogueTheServerFieldSaysWhereOneGoes) {
  // This folder is never created and Servers() is left empty, so neither place has a catalogue.
  const std::string own = Folder().Slash() + "own\\";
  // A window of the test's own, because the fixture's is made with a single catalogue folder.
  win32::TProfileWindow window({{{Servers(), false}, {own, true}}, false});
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // Finds the combo box's inner edit, which holds the grey text. The call needs cbSize set
  // beforehand.
  GetComboBoxInfo(window.Control("ComboBox2"), &info);
  wchar_t shown[1024] = {};
  ASSERT_TRUE(SendMessageW(info.hwndItem, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(shown),
                           std::size(shown)));
  EXPECT_EQ(std::wstring(shown), Wide(profile::CataloguePlaceholder(own)));
}

}  // namespace
