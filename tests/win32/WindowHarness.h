// A real window of the program for each test, with its dialogs answered as a user would answer
// them and its messages pumped as the program's loop pumps them.
#pragma once

#include <windows.h>

#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtl/HookOverride.h"
#include "tests/support/Files.h"
#include "win32/Dialogs.h"
#include "win32/ProfileWindow.h"

namespace qstest {

// The window's answers: each dialog, question and message is taken from, or recorded in, these
// lists; a dialog that no test expects fails the test.
class TWindowFixture : public ::testing::Test {
 protected:
  TWindowFixture();
  ~TWindowFixture() override;

  // Creates the window on the catalogue files put into Servers() so far.
  win32::TProfileWindow& Window();
  // The catalogue folder beside the program.
  const TTempDir& Folder() const { return FFolder; }
  std::string Servers() const { return FFolder.Slash() + "Servers\\"; }

  HWND Control(const char* name) { return Window().Control(name); }
  std::wstring Text(const char* name);
  // Runs every message waiting, through the window's own keys first, as the program's loop does.
  void Pump();
  // A click on a button, a key and typed characters, to the control that has the focus.
  void Click(const char* name);
  void Key(HWND target, UINT key, std::initializer_list<UINT> modifiers = {});
  void Type(HWND target, const std::wstring& text);
  // A left click at a point of a control's client area.
  void ClickAt(HWND target, int x, int y);
  // Sets a field's text and tells the window as typing does (a combo box's text set by a program
  // tells nothing on its own).
  void SetText(const char* name, const std::wstring& text);
  // Picks an entry of a combo box as the user does, with the notification of a pick.
  void Pick(const char* name, int entry);

  // The entries of a list or a combo box's list, as any program reading the control gets them.
  std::vector<std::wstring> ListEntries(const char* name);
  std::vector<bool> CheckMarks();
  int Selected(const char* name);
  void AddChannels(std::initializer_list<const wchar_t*> typed);
  // Runs the reader program (tests/win32/Reader.cpp) with arguments, answering the window's
  // messages meanwhile; its exit code, or -1 when it could not start or did not end in time.
  int RunReader(const std::wstring& arguments);

  // What the dialogs answer, in turn; nullopt cancels.
  std::deque<std::optional<std::wstring>> FileAnswers;
  std::deque<bool> QuestionAnswers;
  std::vector<std::wstring> Messages;
  std::vector<std::wstring> Questions;
  std::vector<std::wstring> Errors;
  int Alerts = 0;

 private:
  TTempDir FFolder;
  std::unique_ptr<win32::TProfileWindow> FWindow;
  rtl::THookOverride<win32::TFileDialog::Hook> FDialogHook;
  rtl::THookOverride<win32::MessageHook> FMessageHook;
  rtl::THookOverride<win32::QuestionHook> FQuestionHook;
  rtl::THookOverride<win32::ErrorBoxHook> FErrorHook;
  rtl::THookOverride<win32::AlertHook> FAlertHook;
};

}  // namespace qstest
