#include "win32/Dialogs.h"

#include <commdlg.h>

#include <exception>
#include <utility>
#include <vector>

#include "profile/CommandLine.h"
#include "profile/Texts.h"
#include "win32/WinText.h"

namespace win32 {

namespace {

TFileDialog::Hook& DialogHook() {
  static TFileDialog::Hook hook;
  return hook;
}
MessageHook& MessageBoxHook() {
  static MessageHook hook;
  return hook;
}
QuestionHook& QuestionBoxHook() {
  static QuestionHook hook;
  return hook;
}
ErrorBoxHook& ErrorHook() {
  static ErrorBoxHook hook;
  return hook;
}
AlertHook& AlertSoundHook() {
  static AlertHook hook;
  return hook;
}

// Room for a long path, well beyond the classic limit of 260 characters.
constexpr std::size_t kFileNameRoom = 32768;

}  // namespace

std::wstring ApplicationTitle() {
  std::wstring path(kFileNameRoom, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return Wide(profile::TitleFromExecutableName(Utf8(path)));
}

TFileDialog::Hook TFileDialog::SetHook(Hook hook) {
  return std::exchange(DialogHook(), std::move(hook));
}

bool TFileDialog::Execute(HWND owner) {
  std::optional<std::wstring> chosen;
  if (DialogHook()) {
    chosen = DialogHook()(*this);
  } else {
    // "Description\0pattern\0\0", the one filter of both dialogs.
    std::wstring filter = Wide(profile::FilterDescription);
    filter += L'\0';
    filter += Wide(profile::FilterPattern);
    filter += L'\0';
    const std::wstring extension = Wide(profile::FileExtension);
    std::vector<wchar_t> name(kFileNameRoom, L'\0');
    FFileName.copy(name.data(), std::min(FFileName.size(), name.size() - 1));

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrDefExt = extension.c_str();
    // The platform's defaults: a save replaces a file without asking, and an open takes a name
    // that does not exist (it loads as the defaults). The current folder stays where it was.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    const BOOL ok = FSave ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (ok) chosen = std::wstring(name.data());
  }
  if (!chosen || chosen->empty()) return false;
  FFileName = std::move(*chosen);
  return true;
}

void ShowMessage(HWND owner, std::string_view text) {
  if (MessageBoxHook()) {
    MessageBoxHook()(ApplicationTitle(), Wide(text));
    return;
  }
  // No owner, so the box stands centred on the screen; task-modal, so the window waits for it.
  // Without an owner nothing hands the activation back when it closes: the window takes it
  // itself, and with it gives the focus back to the control that had it.
  MessageBoxW(nullptr, Wide(text).c_str(), ApplicationTitle().c_str(), MB_OK | MB_TASKMODAL);
  if (owner && IsWindow(owner)) SetForegroundWindow(owner);
}

MessageHook SetMessageHook(MessageHook hook) {
  return std::exchange(MessageBoxHook(), std::move(hook));
}

bool AskYesNo(HWND owner, std::string_view text) {
  if (QuestionBoxHook()) return QuestionBoxHook()(ApplicationTitle(), Wide(text));
  return MessageBoxW(owner, Wide(text).c_str(), ApplicationTitle().c_str(),
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

QuestionHook SetQuestionHook(QuestionHook hook) {
  return std::exchange(QuestionBoxHook(), std::move(hook));
}

void ShowErrorBox(HWND owner, std::string_view text) {
  if (ErrorHook()) {
    ErrorHook()(ApplicationTitle(), Wide(text));
    return;
  }
  MessageBoxW(owner, Wide(text).c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONERROR);
}

ErrorBoxHook SetErrorBoxHook(ErrorBoxHook hook) {
  return std::exchange(ErrorHook(), std::move(hook));
}

void Guarded(HWND owner, const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    try {
      ShowErrorBox(owner, profile::ErrorMessage(std::current_exception()));
    } catch (...) {
      // Not even the box could be shown (no memory left for its text): the window goes on.
    }
  }
}

void AlertSound() {
  if (AlertSoundHook())
    AlertSoundHook()();
  else
    MessageBeep(MB_OK);
}

AlertHook SetAlertHook(AlertHook hook) {
  return std::exchange(AlertSoundHook(), std::move(hook));
}

}  // namespace win32
