// The window's handlers: the server catalogue, the channel list and the start list, saving and
// loading. Each moves text between the controls and the core and shows what the core says.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "profile/Marks.h"
#include "profile/Texts.h"
#include "win32/Controls.h"
#include "win32/DialSpinEdit.h"
#include "win32/ProfileWindow.h"
#include "win32/WinText.h"

namespace win32 {

namespace {

int Count(HWND control, UINT message) {
  return static_cast<int>(SendMessageW(control, message, 0, 0));
}

void AddComboEntry(HWND combo, std::u16string_view text) {
  const std::wstring wide = Wide(text);
  const LRESULT added =
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  if (added == CB_ERR || added == CB_ERRSPACE) throw std::bad_alloc();
}

}  // namespace

// ---- the server catalogue

void TProfileWindow::FormCreate() {
  LoadServerCatalogue();
}

void TProfileWindow::LoadServerCatalogue() {
  const HWND groups = Control("ComboBox1");
  SendMessageW(groups, CB_RESETCONTENT, 0, 0);
  // The groups go into the list only once read; a failure still shows those read before it and
  // the failing one, without servers, and selects nothing.
  auto show = [&] {
    for (const profile::TServerGroup& group : FCatalogue.Groups())
      AddComboEntry(groups, group.Name);
  };
  try {
    FCatalogue.Read(FSetup.Catalogue);
  } catch (...) {
    show();
    SendMessageW(groups, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    throw;
  }
  show();
  AddComboEntry(groups, profile::OtherServers());
  SendMessageW(groups, CB_SETCURSEL, 0, 0);
  PointToUserCatalogue(FCatalogue.Groups().empty());
  ComboBox1Change();
}

void TProfileWindow::PointToUserCatalogue(bool empty) {
  // With nothing to offer, the server field says where a catalogue goes.
  std::string folder;
  for (const profile::TCatalogueFolder& candidate : FSetup.Catalogue)
    if (candidate.UserOwn) folder = candidate.Path;
  FCatalogueHint = empty && !folder.empty() ? Wide(profile::CatalogueHint(folder)) : std::wstring();
  const std::wstring placeholder =
      empty && !folder.empty() ? Wide(profile::CataloguePlaceholder(folder)) : std::wstring();
  SendMessageW(Control("ComboBox2"), CB_SETCUEBANNER, 0,
               reinterpret_cast<LPARAM>(placeholder.c_str()));
}

void TProfileWindow::ComboBox1Change() {
  const HWND servers = Control("ComboBox2");
  SendMessageW(servers, CB_RESETCONTENT, 0, 0);
  SetWindowTextW(servers, L"");
  const int group = static_cast<int>(SendMessageW(Control("ComboBox1"), CB_GETCURSEL, 0, 0));
  // The other-servers entry comes after the groups: free text.
  if (group < 0 || group >= static_cast<int>(FCatalogue.Groups().size())) return;
  const auto& entries = FCatalogue.Groups()[static_cast<std::size_t>(group)].Servers;
  for (const std::u16string& server : entries) AddComboEntry(servers, server);
  if (!entries.empty()) SendMessageW(servers, CB_SETCURSEL, 0, 0);
}

// ---- the channel list and the start list

void TProfileWindow::Button1Click() {
  const HWND typed = Control("Edit3");
  // A name IRC cannot carry throws here, and the typed text stays for correcting.
  const std::optional<profile::TChannelAdd> add =
      profile::AddChannel(U16(WindowText(typed)), ChannelNames());
  if (!add) return;
  // A name already in the list (apart from letter case) is not added again, and the marks the
  // user has set stay as they are.
  if (add->Existing < 0) AppendChannel(std::move(add->Name), true);
  SetWindowTextW(typed, L"");
  RefreshStartList();
  Edit1Change();
}

void TProfileWindow::Button2Click() {
  const HWND list = Control("CheckListBox1");
  const int selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  if (selected < 0) return;
  DeleteChannel(selected);
  // Nothing stays selected, so a second click deletes nothing.
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  RefreshStartList();
  Edit1Change();
}

void TProfileWindow::RefreshStartList() {
  const HWND start = Control("ComboBox3");
  const TNoRedrawGuard noRedraw(start);
  const int chosen = static_cast<int>(SendMessageW(start, CB_GETCURSEL, 0, 0));
  const std::wstring remembered = chosen >= 0 ? ComboText(start, chosen) : std::wstring();
  const std::vector<std::u16string> entries = profile::StartEntries(ChannelNames());
  SendMessageW(start, CB_RESETCONTENT, 0, 0);
  std::size_t characters = 0;
  for (const std::u16string& entry : entries) characters += entry.size() + 1;
  SendMessageW(start, CB_INITSTORAGE, entries.size(), characters * sizeof(wchar_t));
  for (const std::u16string& entry : entries) AddComboEntry(start, entry);
  SendMessageW(start, CB_SETCURSEL,
               static_cast<WPARAM>(profile::KeptStartEntry(entries, U16(remembered))), 0);
  MarkStartMessage();
}

void TProfileWindow::Edit1Change() {
  const HWND save = Control("Button3");
  const profile::TSaveReadiness readiness =
      profile::SaveReadiness(U16(WindowText(Control("Edit1"))), FChannels.size());
  // The focus leaves a button before it is disabled, or it would be lost with it.
  if (!readiness.Ready && GetFocus() == save) SendMessageW(FHandle, WM_NEXTDLGCTL, 0, FALSE);
  EnableWindow(save, readiness.Ready);
}

// ---- saving and loading

void TProfileWindow::Button3Click() {
  // Everything the file cannot hold is found before the dialog opens, so the user puts it all
  // right in one trip and nothing is opened or written meanwhile.
  profile::TEncodedForm encoded = profile::EncodeForm(FormText());
  if (!encoded.Problems.empty()) {
    for (const profile::TProblem& problem : encoded.Problems)
      if (problem.Field == profile::TField::Port) SetFocus(Control("DSE1"));
    throw profile::EProfileError(profile::Describe(encoded.Problems));
  }
  if (!SaveDialog1.Execute(FHandle)) return;

  const std::string path = Utf8(SaveDialog1.FileName());
  // The save dialog does not ask before replacing a file; a file whose content a save would not
  // keep is another matter.
  if (const std::optional<std::string> question = profile::SaveQuestion(path);
      question && !AskYesNo(FHandle, *question))
    return;
  profile::SaveProfile(encoded.Profile, path);
  ShowMessage(FHandle, profile::SavedMessage(profile::DisplayName(path)));
}

void TProfileWindow::Button4Click() {
  if (!OpenDialog1.Execute(FHandle)) return;
  LoadChannelFile(Utf8(OpenDialog1.FileName()));
}

void TProfileWindow::OpenFile(const std::wstring& path) {
  // The open dialog then starts at this file, as it would after choosing it there.
  std::wstring full(32768, L'\0');
  const DWORD length =
      GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  full.resize(length > 0 && length < full.size() ? length : 0);
  OpenDialog1.SetFileName(full.empty() ? path : full);
  Guarded(FHandle, [&] { LoadChannelFile(Utf8(path)); });
}

void TProfileWindow::LoadChannelFile(const std::string& path) {
  // The whole file is read, and refused if need be, before any control changes.
  profile::TFormText form = profile::FormFromProfile(profile::LoadProfile(path));

  SetWindowTextIfChanged(Control("Edit1"), Wide(form.Name));
  const HWND groups = Control("ComboBox1");
  const int group = FCatalogue.GroupOf(form.Server);
  SendMessageW(groups, CB_SETCURSEL,
               static_cast<WPARAM>(group >= 0 ? group : Count(groups, CB_GETCOUNT) - 1), 0);
  ComboBox1Change();
  SetWindowTextW(Control("ComboBox2"), Wide(form.Server).c_str());
  SetWindowTextIfChanged(Control("DSE1"), Wide(form.Port));
  // Only a change of encoding touches the buttons: checking the one already checked again costs,
  // under Wine, as much as filling a start list of a thousand channels.
  if (const HWND chosen = Control(form.UseUTF8 ? "RB6" : "RB7");
      SendMessageW(chosen, BM_GETCHECK, 0, 0) != BST_CHECKED)
    CheckRadioButton(FHandle, GetDlgCtrlID(Control("RB6")), GetDlgCtrlID(Control("RB7")),
                     GetDlgCtrlID(chosen));
  EncodingChanged();

  ShowChannels(std::move(form.Channels));
  RefreshStartList();
  SendMessageW(Control("ComboBox3"), CB_SETCURSEL, static_cast<WPARAM>(form.StartEntry), 0);
  SetWindowTextIfChanged(Control("Edit2"), Wide(form.Message));
  MarkStartMessage();
  Edit1Change();
}

}  // namespace win32
