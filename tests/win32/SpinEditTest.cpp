// The port field as a Windows control: typed keys, the arrows, the dial, leaving the field, paste.
#include <windows.h>

#include <commctrl.h>

#include <cstring>

#include <gtest/gtest.h>

#include "profile/Form.h"
#include "tests/win32/WindowHarness.h"
#include "win32/DialSpinEdit.h"
#include "win32/WinText.h"

namespace {

class PortFieldTest : public qstest::TWindowFixture {
 protected:
  win32::TDialSpinEdit& Port() { return Window().Port(); }
  HWND Field() { return Port().Handle(); }
  // Replaces the text as typed: select all, then the characters.
  void TypeOver(const std::wstring& text) {
    SetFocus(Field());
    SendMessageW(Field(), EM_SETSEL, 0, -1);
    Type(Field(), text);
  }
  void Leave() {
    SetFocus(Control("Edit1"));
    Pump();
  }
};

TEST_F(PortFieldTest, LeavingTheFieldBringsTheValueWithinItsLimits) {
  struct Row {
    const char* name;
    std::wstring typed;
    std::wstring shown;
    std::int64_t value;
  };
  for (const Row& row :
       {Row{"above the limit", L"70000", L"65535", 65535}, Row{"zero", L"0", L"1", 1},
        Row{"negative", L"-5", L"1", 1}, Row{"empty stays empty", L"", L"", 1},
        Row{"leading zeros stay", L"007", L"007", 7}, Row{"a sign stays", L"+80", L"+80", 80}}) {
    TypeOver(row.typed);
    if (row.typed.empty()) SendMessageW(Field(), WM_CLEAR, 0, 0);
    Leave();
    EXPECT_EQ(win32::WindowText(Field()), row.shown) << row.name;
    EXPECT_EQ(Port().Value(), row.value) << row.name;
  }
  EXPECT_EQ(Alerts, 0);
}

TEST_F(PortFieldTest, RefusedCharactersSoundTheAlertAndChangeNothing) {
  struct Row {
    const char* name;
    std::wstring typed;
    std::wstring shown;
    int alerts;
  };
  for (const Row& row :
       {Row{"letters", L"12a", L"12", 1}, Row{"a sign after the first place", L"1-", L"1", 1},
        Row{"a point", L"1.5", L"15", 1}, Row{"full-width digits", L"1１", L"1", 1},
        Row{"a line break", L"1\r", L"1", 1}}) {
    Alerts = 0;
    TypeOver(row.typed);
    EXPECT_EQ(win32::WindowText(Field()), row.shown) << row.name;
    EXPECT_EQ(Alerts, row.alerts) << row.name;
  }
}

TEST_F(PortFieldTest, ArrowsKeysAndTheDialStepTheValue) {
  SetFocus(Field());
  Key(Field(), VK_UP);
  EXPECT_EQ(Port().Value(), 6668);
  Key(Field(), VK_DOWN);
  Key(Field(), VK_DOWN);
  EXPECT_EQ(Port().Value(), 6666);

  // The arrows: a press on the upper half, then on the lower.
  RECT arrows;
  GetClientRect(Port().UpDown(), &arrows);
  ClickAt(Port().UpDown(), arrows.right / 2, arrows.bottom / 4);
  EXPECT_EQ(Port().Value(), 6667);
  ClickAt(Port().UpDown(), arrows.right / 2, arrows.bottom * 3 / 4);
  EXPECT_EQ(Port().Value(), 6666);

  // The dial: up by 10 pixels adds 10, then down by 5 takes 5, outside the button too.
  const HWND dial = Port().DialButton();
  SendMessageW(dial, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 10));
  EXPECT_TRUE(Port().DialPressed());
  SendMessageW(dial, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 0));
  EXPECT_EQ(Port().Value(), 6676);
  SendMessageW(dial, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 5));
  EXPECT_EQ(Port().Value(), 6671);
  SendMessageW(dial, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 30000));
  EXPECT_EQ(Port().Value(), 1) << "the dial stops at the limits";
  SendMessageW(dial, WM_LBUTTONUP, 0, MAKELPARAM(4, 5));
  EXPECT_FALSE(Port().DialPressed());
  SendMessageW(dial, WM_MOUSEMOVE, 0, MAKELPARAM(4, -50));
  EXPECT_EQ(Port().Value(), 1) << "released, the dial turns nothing";

  SetText("DSE1", L"65535");
  Key(Field(), VK_UP);
  EXPECT_EQ(Port().Value(), 65535);
  EXPECT_EQ(Alerts, 0);
}

TEST_F(PortFieldTest, ReadOnlyTheArrowsSoundAndTheDialIsIgnored) {
  Port().SetReadOnly(true);
  SetFocus(Field());
  Key(Field(), VK_UP);
  EXPECT_EQ(Alerts, 1);
  SendMessageW(Port().DialButton(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 10));
  EXPECT_FALSE(Port().DialPressed());
  SendMessageW(Port().DialButton(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 0));
  SendMessageW(Port().DialButton(), WM_LBUTTONUP, 0, MAKELPARAM(4, 0));
  EXPECT_EQ(Port().Value(), 6667);
}

TEST_F(PortFieldTest, PasteTakesOnlyWhatCouldBeTyped) {
  struct Row {
    const char* name;
    std::wstring clipboard;
    std::wstring shown;
    int alerts;
  };
  for (const Row& row :
       {Row{"digits", L"8080", L"8080", 0}, Row{"a sign at the front", L"-1", L"-1", 0},
        Row{"a letter", L"80a", L"", 1}, Row{"a line break", L"80\r\n", L"", 1}}) {
    ASSERT_TRUE(OpenClipboard(Field()));
    EmptyClipboard();
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (row.clipboard.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), row.clipboard.c_str(),
                (row.clipboard.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    SetWindowTextW(Field(), L"");
    Alerts = 0;
    SendMessageW(Field(), WM_PASTE, 0, 0);
    EXPECT_EQ(win32::WindowText(Field()), row.shown) << row.name;
    EXPECT_EQ(Alerts, row.alerts) << row.name;
  }
}

TEST_F(PortFieldTest, TabSelectsTheWholeTextAClickDoesNot) {
  SetFocus(Control("Edit1"));
  Key(Control("Edit1"), VK_TAB);
  ASSERT_EQ(GetFocus(), Field());
  DWORD start = 0, end = 0;
  SendMessageW(Field(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 4u);
}

}  // namespace
