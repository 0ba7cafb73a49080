/*
 * Drives one real window on the test's own thread. The first call that reaches Window(), which
 * Control() does too, creates it, so catalogue files must be in Servers() before then. Input goes
 * in as sent or posted messages, and the input helpers pump the queue before they return, so a
 * test can read the controls straight afterwards. Hooks set up in the constructor stand in for
 * dialogs and boxes: answers leave the front of their queues, texts are recorded for the test to
 * compare.
 */
#include "tests/win32/WindowHarness.h"

#include <commctrl.h>

#include "win32/Controls.h"
#include "win32/WinText.h"

namespace qstest {

TWindowFixture::TWindowFixture()
    : FDialogHook(win32::TFileDialog::SetHook,
                  [this](win32::TFileDialog&) -> std::optional<std::wstring> {
                    // An empty queue fails the test but still answers, as a cancel, so the
                    // window's code runs on instead of waiting for a user.
                    if (FileAnswers.empty()) {
                      ADD_FAILURE() << "a file dialog no test expected";
                      return std::nullopt;
                    }
                    std::optional<std::wstring> answer = FileAnswers.front();
                    FileAnswers.pop_front();
                    return answer;
                  }),
      FMessageHook(
          win32::SetMessageHook,
          [this](const std::wstring&, const std::wstring& text) { Messages.push_back(text); }),
      FQuestionHook(win32::SetQuestionHook,
                    [this](const std::wstring&, const std::wstring& text) {
                      Questions.push_back(text);
                      if (QuestionAnswers.empty()) {
                        ADD_FAILURE() << "a question no test expected";
                        return false;
                      }
                      const bool answer = QuestionAnswers.front();
                      QuestionAnswers.pop_front();
                      return answer;
                    }),
      FErrorHook(win32::SetErrorBoxHook,
                 [this](const std::wstring&, const std::wstring& text) { Errors.push_back(text); }),
      FAlertHook(win32::SetAlertHook, [this] { ++Alerts; }) {
  FFolder.Folder("Servers");
}

TWindowFixture::~TWindowFixture() {
  // The window goes first, while the hooks still stand. Left to member destruction it would go
  // after them, since they are declared later.
  FWindow.reset();
  // Clears what is left in the thread's queue, so the next test's window does not start with it.
  Pump();
}

win32::TProfileWindow& TWindowFixture::Window() {
  if (!FWindow) {
    FWindow =
        std::make_unique<win32::TProfileWindow>(win32::TWindowSetup{{{Servers(), false}}, false});
    ShowWindow(FWindow->Handle(), SW_SHOW);
    SetForegroundWindow(FWindow->Handle());
    Pump();
  }
  return *FWindow;
}

std::wstring TWindowFixture::Text(const char* name) {
  return win32::WindowText(Control(name));
}

void TWindowFixture::Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // PM_REMOVE has already taken the quit message off; it is dropped so that the rest of the
    // queue still runs.
    if (message.message == WM_QUIT) continue;
    // Tests FWindow itself, because Window() would create a new window during teardown.
    if (FWindow && FWindow->PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TWindowFixture::Click(const char* name) {
  SendMessageW(Control(name), BM_CLICK, 0, 0);
  Pump();
}

void TWindowFixture::Key(HWND target, UINT key, std::initializer_list<UINT> modifiers) {
  // The thread's key state is copied before the change and put back at the end, so no modifier
  // stays down for later input.
  BYTE saved[256];
  GetKeyboardState(saved);
  BYTE state[256];
  GetKeyboardState(state);
  bool alt = false;
  for (const UINT modifier : modifiers) {
    // The high bit marks a key as down, which is how the window sees Shift, Ctrl or Alt held.
    state[modifier] |= 0x80;
    alt = alt || modifier == VK_MENU;
  }
  SetKeyboardState(state);
  // Bit 29 of a key message tells that Alt is held. Windows sends such keys as WM_SYSKEYDOWN, so
  // the message changes along with the bit.
  const LPARAM altBit = alt ? (1 << 29) : 0;
  PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1 | altBit);
  Pump();
  // Bits 30 and 31 say that the key was down before and is now being released. The low 1 is the
  // repeat count.
  PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, key,
               static_cast<LPARAM>(1 | altBit | (1U << 30) | (1U << 31)));
  Pump();
  SetKeyboardState(saved);
}

void TWindowFixture::Type(HWND target, const std::wstring& text) {
  // One message for each UTF-16 unit, so a character beyond U+FFFF arrives as two.
  for (const wchar_t c : text) PostMessageW(target, WM_CHAR, c, 1);
  Pump();
}

void TWindowFixture::ClickAt(HWND target, int x, int y) {
  SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(target, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  Pump();
}

void TWindowFixture::SetText(const char* name, const std::wstring& text) {
  const HWND control = Control(name);
  SetWindowTextW(control, text.c_str());
  wchar_t kind[32] = {};
  GetClassNameW(control, kind, 32);
  // The comparison heeds letter case, so both spellings of the class name are tried.
  if (std::wstring_view(kind) == L"ComboBox" || std::wstring_view(kind) == L"COMBOBOX")
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), CBN_EDITCHANGE),
                 reinterpret_cast<LPARAM>(control));
  Pump();
}

void TWindowFixture::Pick(const char* name, int entry) {
  const HWND control = Control(name);
  // Setting the selection by message sends no notification, so the window has to be told
  // separately.
  SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(control));
  Pump();
}

std::vector<std::wstring> TWindowFixture::ListEntries(const char* name) {
  const HWND control = Control(name);
  std::vector<std::wstring> entries;
  if (control == Control("CheckListBox1")) {
    // The list keeps no strings of its own: its entries are the window's, one for each row.
    const std::vector<profile::TFormChannel> channels = Window().FormText().Channels;
    const auto rows = static_cast<std::size_t>(SendMessageW(control, LB_GETCOUNT, 0, 0));
    if (rows != channels.size())
      ADD_FAILURE() << name << " has " << rows << " rows for " << channels.size() << " entries";
    for (const profile::TFormChannel& channel : channels)
      entries.push_back(win32::Wide(channel.Name));
    return entries;
  }
  const int count = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) entries.push_back(win32::ComboText(control, i));
  return entries;
}

std::vector<bool> TWindowFixture::CheckMarks() {
  std::vector<bool> marks;
  // The marks come from the window's form data, not from what the list draws.
  for (const profile::TFormChannel& channel : Window().FormText().Channels)
    marks.push_back(channel.AutoConnect);
  return marks;
}

int TWindowFixture::Selected(const char* name) {
  const HWND control = Control(name);
  wchar_t kind[32] = {};
  GetClassNameW(control, kind, 32);
  const bool list = std::wstring_view(kind) == L"ListBox" || std::wstring_view(kind) == L"LISTBOX";
  // Gives -1 when nothing is selected, for a list box and a combo box alike.
  return static_cast<int>(SendMessageW(control, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
}

void TWindowFixture::AddChannels(std::initializer_list<const wchar_t*> typed) {
  for (const wchar_t* name : typed) {
    SetText("Edit3", name);
    Click("Button1");
  }
}

int TWindowFixture::RunReader(const std::wstring& arguments) {
  std::wstring path(32768, L'\0');
  // The buffer is cut to the length returned. The reader is then looked for in the same folder as
  // the test program.
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"win32_reader.exe";
  // CreateProcessW may write into the command line, so it gets a string of its own. The quotes
  // keep a path with blanks together.
  std::wstring line = L"\"" + path + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    ADD_FAILURE() << "the reader did not start: error " << GetLastError();
    return -1;
  }
  CloseHandle(process.hThread);
  const DWORD until = GetTickCount() + 60000;
  DWORD code = static_cast<DWORD>(-1);
  while (true) {
    // Wakes on the reader's end, on a message, or after 100 ms. Pumping in between is needed
    // because a message the reader sends to the window blocks the reader until this thread handles
    // it.
    const DWORD woke =
        MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 100, QS_ALLINPUT | QS_SENDMESSAGE);
    Pump();
    if (woke == WAIT_OBJECT_0) {
      GetExitCodeProcess(process.hProcess, &code);
      break;
    }
    // The signed difference stays right when the tick count wraps: with until at 5 and the count
    // at 0xFFFFFFF0 it is -21, not yet due.
    if (static_cast<int>(GetTickCount() - until) > 0) {
      // The 99 is not reported: code still holds -1, which is what the caller gets.
      TerminateProcess(process.hProcess, 99);
      ADD_FAILURE() << "the reader did not end in time";
      break;
    }
  }
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

}  // namespace qstest
