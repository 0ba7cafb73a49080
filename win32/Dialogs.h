// The Windows window's dialogs: Save As and Open, the plain message box, the Yes/No question, the
// error box and the alert sound. Each has a hook in the program's one seam style, so tests give
// the answers a user would; unanswered, the system's own dialog is shown.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// The title every message box carries: the executable's name as the program's title.
std::wstring ApplicationTitle();

class TFileDialog {
 public:
  explicit TFileDialog(bool save) : FSave(save) {}

  // Shows the dialog; true when the user chose a file, whose name FileName() then gives. The
  // dialog opens with the name last chosen in it.
  bool Execute(HWND owner);
  const std::wstring& FileName() const { return FFileName; }
  void SetFileName(std::wstring fileName) { FFileName = std::move(fileName); }
  bool IsSaveDialog() const { return FSave; }

  // The dialog's answer without showing it: the name as the dialog would return it, or nullopt
  // for a cancel.
  using Hook = std::function<std::optional<std::wstring>(TFileDialog& dialog)>;
  static Hook SetHook(Hook hook);

 private:
  bool FSave;
  std::wstring FFileName;
};

// A message box with no icon and one OK button, centred on the screen.
void ShowMessage(HWND owner, std::string_view text);
using MessageHook = std::function<void(const std::wstring& caption, const std::wstring& text)>;
MessageHook SetMessageHook(MessageHook hook);

// A question with Yes and No, No the default; true for Yes.
bool AskYesNo(HWND owner, std::string_view text);
using QuestionHook = std::function<bool(const std::wstring& caption, const std::wstring& text)>;
QuestionHook SetQuestionHook(QuestionHook hook);

// The error box: error icon, OK.
void ShowErrorBox(HWND owner, std::string_view text);
using ErrorBoxHook = std::function<void(const std::wstring& caption, const std::wstring& text)>;
ErrorBoxHook SetErrorBoxHook(ErrorBoxHook hook);

// Runs a handler; whatever it throws ends in the error box. No exception may cross the system's
// frames that call the window procedures.
void Guarded(HWND owner, const std::function<void()>& handler);

// The system's default alert sound, for refused input.
void AlertSound();
using AlertHook = std::function<void()>;
AlertHook SetAlertHook(AlertHook hook);

}  // namespace win32
