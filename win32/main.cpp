// The Windows program: answers --help and --version (or a mistake on the command line), else
// opens the window, loads the file it was given and runs the message loop.
#include <windows.h>

#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "profile/CommandLine.h"
#include "profile/Form.h"
#include "profile/Texts.h"
#include "win32/Dialogs.h"
#include "win32/Folders.h"
#include "win32/ProfileWindow.h"
#include "win32/WinText.h"

namespace {

// The arguments in UTF-8; nothing when one holds what UTF-8 cannot spell (a lone surrogate),
// which would name another file than the one given.
std::optional<std::vector<std::string>> Arguments() {
  std::vector<std::string> arguments;
  bool spelled = true;
  int count = 0;
  if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) {
      spelled = spelled && profile::AcceptsOutsideText(win32::U16(argv[i]));
      arguments.push_back(win32::Utf8(argv[i]));
    }
    LocalFree(argv);
  }
  if (!spelled) return std::nullopt;
  return arguments;
}

// Writes text where the command line's answers go: the redirected standard handle, the console
// of the command prompt that started the program, or, started from a desktop, a message box.
void Print(const std::string& text, DWORD which, UINT icon) {
  if (text.empty()) return;
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    if (AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED)
      handle = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  }
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    MessageBoxW(nullptr, win32::Wide(text).c_str(), win32::ApplicationTitle().c_str(),
                MB_OK | icon);
    return;
  }
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = win32::Wide(text);
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*line*/, int show) {
  const std::optional<std::vector<std::string>> arguments = Arguments();
  if (!arguments) {
    Print(profile::UsageRefusal("QuorvelSetup", profile::LoneSurrogateRefusal), STD_ERROR_HANDLE,
          MB_ICONERROR);
    return profile::UsageExitCode;
  }
  const profile::TCommandLine commandLine = profile::ParseCommandLine(*arguments, QS_VERSION);
  if (commandLine.Exit) {
    Print(commandLine.Output, STD_OUTPUT_HANDLE, MB_ICONINFORMATION);
    Print(commandLine.Error, STD_ERROR_HANDLE, MB_ICONERROR);
    return commandLine.ExitCode;
  }

  win32::TProfileWindow window({win32::CatalogueFolders(), true});
  ShowWindow(window.Handle(), show);
  UpdateWindow(window.Handle());
  if (!commandLine.File.empty()) window.OpenFile(win32::Wide(commandLine.File));

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
