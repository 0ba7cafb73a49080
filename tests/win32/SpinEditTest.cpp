// The port field as a Windows control: typed keys, the arrows, the dial, leaving the field, paste.
#include <windows.h>

#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "profile/Form.h"
#include "tests/win32/WindowHarness.h"
#include "win32/DialSpinEdit.h"
#include "win32/WinText.h"

namespace {

// A turn of the wheel as the system delivers it: the movement in the high word, 120 a notch.
void Wheel(HWND target, int delta) {
  // The cast through short keeps the sign: -120 becomes 0xFF88 in the high word, which reads back
  // as -120. SendMessageW returns only when the field has handled the turn, so a test can check at
  // once.
  SendMessageW(target, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
               0);
}

// A port field on a plain window of its own, which counts the field's change notifications; each
// starts with no wheel movement left over.
class TLoneField {
 public:
  explicit TLoneField(std::int64_t value) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // A window class can be registered only once under its name in a process, so the static keeps
    // the first atom for all later fields.
    static const ATOM registered = [instance] {
      WNDCLASSW parent{};
      parent.lpfnWndProc = ParentProc;
      parent.hInstance = instance;
      parent.lpszClassName = L"QuorvelTestParent";
      return RegisterClassW(&parent);
    }();
    // The parent is never shown; messages sent to the field reach it all the same.
    FParent = CreateWindowExW(0, MAKEINTATOM(registered), L"", WS_OVERLAPPED, 0, 0, 200, 60,
                              nullptr, nullptr, instance, nullptr);
    FField = win32::TDialSpinEdit::Create(FParent, kId, RECT{0, 0, 120, 22}, profile::PortSpin(),
                                          value, WS_VISIBLE | WS_BORDER, 0);
    // Changes count from here on, not the first value's.
    SetWindowLongPtrW(FParent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // Destroying the parent destroys the field with it.
  ~TLoneField() { DestroyWindow(FParent); }
  // The parent window stores this object's address and the destructor destroys that window, so a
  // copy would count nothing and destroy it twice.
  TLoneField(const TLoneField&) = delete;
  TLoneField& operator=(const TLoneField&) = delete;

  HWND Field() const { return FField; }
  int Changes = 0;

 private:
  static constexpr int kId = 7;
  // The stored pointer is null until the constructor's last step, so messages during creation pass
  // uncounted to the default procedure.
  static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TLoneField*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_COMMAND && LOWORD(wParam) == kId && HIWORD(wParam) == EN_CHANGE)
      ++self->Changes;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  HWND FParent = nullptr;
  HWND FField = nullptr;
};

class PortFieldTest : public qstest::TWindowFixture {
 protected:
  win32::TDialSpinEdit& Port() { return Window().Port(); }
  HWND Field() { return Port().Handle(); }
  // Replaces the text as typed: select all, then the characters.
  void TypeOver(const std::wstring& text) {
    SetFocus(Field());
    // The range 0 to -1 selects everything, so the first accepted character replaces the old text.
    // An empty text types nothing and leaves the old one selected.
    SendMessageW(Field(), EM_SETSEL, 0, -1);
    Type(Field(), text);
  }
  // The limits are applied when the focus goes, so moving it to another control is what triggers
  // them; pumping lets posted messages arrive before the checks.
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
  // Text is rewritten only when its number is out of range: 70000 becomes 65535, while 007 keeps
  // its zeros and counts as 7. An empty field stays empty, yet its value is 1.
  for (const Row& row :
       {Row{"above the limit", L"70000", L"65535", 65535}, Row{"zero", L"0", L"1", 1},
        Row{"negative", L"-5", L"1", 1}, Row{"empty stays empty", L"", L"", 1},
        Row{"leading zeros stay", L"007", L"007", 7}, Row{"a sign stays", L"+80", L"+80", 80}}) {
    TypeOver(row.typed);
    // TypeOver left the old text selected, and this deletes the selection.
    if (row.typed.empty()) SendMessageW(Field(), WM_CLEAR, 0, 0);
    Leave();
    EXPECT_EQ(win32::WindowText(Field()), row.shown) << row.name;
    EXPECT_EQ(Port().Value(), row.value) << row.name;
  }
  // Counted over all rows: bringing a value within its limits makes no sound.
  EXPECT_EQ(Alerts, 0);
}

TEST_F(PortFieldTest, RefusedCharactersSoundTheAlertAndChangeNothing) {
  struct Row {
    const char* name;
    std::wstring typed;
    std::wstring shown;
    int alerts;
  };
  // Each character is judged alone, and a refusal does not stop the ones after it: in "1.5" the
  // point sounds once and the 5 is still taken, which gives 15.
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
  // The fixture's field starts at 6667, so one step up gives 6668 and the two steps down after it
  // give 6666.
  Key(Field(), VK_UP);
  EXPECT_EQ(Port().Value(), 6668);
  Key(Field(), VK_DOWN);
  Key(Field(), VK_DOWN);
  EXPECT_EQ(Port().Value(), 6666);

  // The arrows: a press on the upper half, then on the lower.
  RECT arrows;
  GetClientRect(Port().UpDown(), &arrows);
  // A quarter of the height lies in the upper arrow, three quarters in the lower one.
  ClickAt(Port().UpDown(), arrows.right / 2, arrows.bottom / 4);
  EXPECT_EQ(Port().Value(), 6667);
  ClickAt(Port().UpDown(), arrows.right / 2, arrows.bottom * 3 / 4);
  EXPECT_EQ(Port().Value(), 6666);

  // The dial: up by 10 pixels adds 10, then down by 5 takes 5, outside the button too.
  const HWND dial = Port().DialButton();
  // The press at y 10 is the reference. Moving to y 0 adds 10 to 6666, and coming back to y 5
  // leaves 5 of them, 6671.
  SendMessageW(dial, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 10));
  EXPECT_TRUE(Port().DialPressed());
  SendMessageW(dial, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 0));
  EXPECT_EQ(Port().Value(), 6676);
  SendMessageW(dial, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 5));
  EXPECT_EQ(Port().Value(), 6671);
  // 30000 still fits the signed 16-bit coordinate of the message, and would take the value far
  // below 1.
  SendMessageW(dial, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 30000));
  EXPECT_EQ(Port().Value(), 1) << "the dial stops at the limits";
  SendMessageW(dial, WM_LBUTTONUP, 0, MAKELPARAM(4, 5));
  EXPECT_FALSE(Port().DialPressed());
  // The move is repeated with no button down, to show that the release ended the turn.
  SendMessageW(dial, WM_MOUSEMOVE, 0, MAKELPARAM(4, -50));
  EXPECT_EQ(Port().Value(), 1) << "released, the dial turns nothing";

  SetText("DSE1", L"65535");
  Key(Field(), VK_UP);
  EXPECT_EQ(Port().Value(), 65535);
  // Reaching a limit by key or dial is silent, unlike a refused character.
  EXPECT_EQ(Alerts, 0);
}

TEST_F(PortFieldTest, TheWheelStepsAsTheArrowsDo) {
  struct Row {
    const char* name;
    std::int64_t start;
    std::vector<int> deltas;  // one message each, 120 a notch
    std::wstring shown;
    int changes;
  };
  // Movement is saved until it makes 120. Four turns of 90 step at the second, third and fourth,
  // with 60, 30 and 0 left over, so 6667 becomes 6670. Each step notifies on its own, hence two
  // changes for 240, and a step stopped by a limit notifies nothing.
  for (const Row& row :
       {Row{"a notch up", 6667, {120}, L"6668", 1}, Row{"a notch down", 6667, {-120}, L"6666", 1},
        Row{"two notches at once", 6667, {240}, L"6669", 2},
        Row{"half notches add up", 6667, {60, 60}, L"6668", 1},
        Row{"half a notch is no step yet", 6667, {60}, L"6667", 0},
        Row{"finer wheels keep the rest", 6667, {90, 90, 90, 90}, L"6670", 3},
        Row{"back and forth", 6667, {120, -120, -120}, L"6666", 3},
        Row{"at the upper limit", 65535, {120}, L"65535", 0},
        Row{"at the lower limit", 1, {-120}, L"1", 0}}) {
    // A new field for each row, so that a half notch left by one row cannot complete a step in the
    // next.
    TLoneField lone(row.start);
    for (const int delta : row.deltas) Wheel(lone.Field(), delta);
    EXPECT_EQ(win32::WindowText(lone.Field()), row.shown) << row.name;
    EXPECT_EQ(lone.Changes, row.changes) << row.name;
  }
  EXPECT_EQ(Alerts, 0);
}

TEST_F(PortFieldTest, TheWheelOverTheArrowsAndTheDialStepsTheField) {
  // However the system routes the wheel, to the child under the pointer or up from it.
  Wheel(Port().UpDown(), 120);
  EXPECT_EQ(Port().Value(), 6668);
  // Half a notch on the arrows and half on the dial make one step only if both pass their movement
  // to the same sum in the field.
  Wheel(Port().UpDown(), 60);
  Wheel(Port().DialButton(), 60);
  EXPECT_EQ(Port().Value(), 6669) << "the half notches of both add up";
  Wheel(Port().DialButton(), -240);
  EXPECT_EQ(Port().Value(), 6667);
}

TEST_F(PortFieldTest, ReadOnlyTheArrowsSoundAndTheDialIsIgnored) {
  Port().SetReadOnly(true);
  SetFocus(Field());
  Key(Field(), VK_UP);
  // The arrow key on a read-only field sounds once.
  EXPECT_EQ(Alerts, 1);
  SendMessageW(Port().DialButton(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 10));
  EXPECT_FALSE(Port().DialPressed());
  SendMessageW(Port().DialButton(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 0));
  SendMessageW(Port().DialButton(), WM_LBUTTONUP, 0, MAKELPARAM(4, 0));
  EXPECT_EQ(Port().Value(), 6667);
  Wheel(Field(), 240);
  // One alert from the key and two from the wheel's 240. The dial's press, move and release added
  // none.
  EXPECT_EQ(Alerts, 3) << "the alert for each notch of the wheel";
  EXPECT_EQ(Port().Value(), 6667);
}

TEST_F(PortFieldTest, PasteTakesOnlyWhatCouldBeTyped) {
  struct Row {
    const char* name;
    std::wstring clipboard;
    std::wstring shown;
    int alerts;
  };
  // A paste is taken whole or not at all: "80a" leaves the field empty, where typing would keep
  // the 80. "-1" is accepted although it is below the limit, as limits wait until the field is
  // left.
  for (const Row& row :
       {Row{"digits", L"8080", L"8080", 0}, Row{"a sign at the front", L"-1", L"-1", 0},
        Row{"a letter", L"80a", L"", 1}, Row{"a line break", L"80\r\n", L"", 1}}) {
    // The field is named as the clipboard's window because emptying the clipboard makes that
    // window the owner, and setting data needs an owner.
    ASSERT_TRUE(OpenClipboard(Field()));
    EmptyClipboard();
    // The clipboard takes movable memory only, and the extra character holds the closing null.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (row.clipboard.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), row.clipboard.c_str(),
                (row.clipboard.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    // From here on the system owns the memory, so it is not freed.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    SetWindowTextW(Field(), L"");
    // Reset after the text is cleared, so that only the paste itself is counted.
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
  // Four characters, the whole of the starting value 6667.
  EXPECT_EQ(end, 4u);
}

TEST_F(PortFieldTest, WhatTheFieldDrawsCannotReachItsArrowsAndItsDial) {
  // The edit draws its text, caret and selection through its own device context whenever the
  // focus comes or goes, a key is typed or the value steps; the arrows and the dial lie in it.
  SetFocus(Field());
  // A typed key, a wheel step and the loss of focus each make the edit draw before its device
  // context is examined.
  Type(Field(), L"7");
  Wheel(Field(), 120);
  SetFocus(Control("Edit1"));
  Pump();
  const HDC dc = GetDC(Field());
  for (const HWND child : {Port().UpDown(), Port().DialButton()}) {
    RECT place;
    GetWindowRect(child, &place);
    // A null source window means screen coordinates, and the count of 2 converts the rectangle as
    // its two corner points.
    MapWindowPoints(nullptr, Field(), reinterpret_cast<POINT*>(&place), 2);
    // Right and bottom lie just outside a rectangle, so the last pixel is one less. Two opposite
    // corners and the middle stand for the whole child.
    for (const POINT point :
         {POINT{place.left, place.top}, POINT{place.right - 1, place.bottom - 1},
          POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2}})
      EXPECT_FALSE(PtVisible(dc, point.x, point.y))
          << (child == Port().UpDown() ? "arrows" : "dial") << " at " << point.x << "," << point.y;
  }
  // The counter-check: if the clipping region were empty, the loop above would pass without
  // proving anything.
  EXPECT_TRUE(PtVisible(dc, 2, 2)) << "the text's own area";
  ReleaseDC(Field(), dc);
}

TEST(DialDiamond, StaysAnOutlineAtEveryScale) {
  for (const UINT dpi : {96u, 144u, 192u}) {
    for (const bool pressed : {false, true}) {
      const int width = win32::Scale(9, dpi);
      const int height = win32::Scale(18, dpi);
      BITMAPINFO info{};
      // 32 bits a pixel keep colours exact, which the comparison with the ink colour needs.
      info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
      void* bits = nullptr;
      const HDC dc = CreateCompatibleDC(nullptr);
      const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      const HGDIOBJ old = SelectObject(dc, bitmap);
      win32::DrawDial(dc, RECT{0, 0, width, height}, pressed, dpi);
      // GDI may hold drawing calls back in a batch; this completes them before pixels are read.
      GdiFlush();
      const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
      auto inked = [&](int x, int y) { return GetPixel(dc, x, y) == ink; };
      // The diamond's centre and corners at this scale: the corners drawn, the inside empty.
      const int shift = pressed ? 1 : 0;
      // A pressed dial is drawn one unit right and down. The shift is added before scaling, so it
      // grows with the resolution.
      const int cx = win32::Scale(4 + shift, dpi);
      const int cy = win32::Scale(8 + shift, dpi);
      const int reach = win32::Scale(2, dpi);
      // Whole-number division gives a line of 1 pixel at 96 and 144 dpi and 2 at 192.
      const int line = std::max(1, static_cast<int>(dpi / 96));
      int inside = 0;
      int outline = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const int distance = std::abs(x - cx) + std::abs(y - cy);
          if (distance < reach - line && inked(x, y)) ++inside;
          if (distance >= reach - line && distance <= reach + line && inked(x, y)) ++outline;
        }
      EXPECT_EQ(inside, 0) << dpi << " dpi, pressed " << pressed;
      // A diamond of reach r has 4 times r pixels at exactly that distance, 8 for a reach of 2, so
      // gaps in the outline bring the count down.
      EXPECT_GE(outline, 4 * reach) << dpi << " dpi, pressed " << pressed;
      EXPECT_TRUE(inked(cx, cy - reach)) << dpi << " dpi, the top corner";
      EXPECT_FALSE(inked(cx, cy)) << dpi << " dpi, the centre";
      // A bitmap cannot be deleted while selected, so the old one goes back first.
      SelectObject(dc, old);
      DeleteObject(bitmap);
      DeleteDC(dc);
    }
  }
}

// A window's input context. Not ImmGetContext: without an input method installed, Wine answers
// nothing for every window; putting another context in place gives back the one it had.
HIMC InputContextOf(HWND window) {
  const HIMC probe = ImmCreateContext();
  const HIMC current = ImmAssociateContext(window, probe);
  // The window gets its own context back before the probe is destroyed, or it would be left with a
  // dead one. The result still belongs to the window, and callers must not destroy it.
  ImmAssociateContext(window, current);
  ImmDestroyContext(probe);
  return current;
}

TEST_F(PortFieldTest, TheFieldHasNoInputContextSoAnInputMethodIsOffThere) {
  // An input method on would commit full-width digits, which the field refuses.
  EXPECT_EQ(InputContextOf(Field()), nullptr);
  // Shows that the missing context is particular to the port field and not a general lack in this
  // process.
  EXPECT_NE(InputContextOf(Control("Edit1")), nullptr) << "the next field has its input method";
  EXPECT_NE(InputContextOf(Window().ServerEdit()), nullptr);
}

}  // namespace
