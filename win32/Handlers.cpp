// The window's handlers: the server catalogue, the channel list and the start list, saving and
// loading. Each moves text between the controls and the core and shows what the core says.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <new>
#include <utility>

#include "profile/Encodings.h"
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
  const HWND groups = Control(profile::TControl::ComboBox1);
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
  SendMessageW(Control(profile::TControl::ComboBox2), CB_SETCUEBANNER, 0,
               reinterpret_cast<LPARAM>(placeholder.c_str()));
  // Not every system's combo box shows its own; the edit inside it does.
  SendMessageW(ServerEdit(), EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(placeholder.c_str()));
}

void TProfileWindow::ComboBox1Change() {
  const HWND servers = Control(profile::TControl::ComboBox2);
  SendMessageW(servers, CB_RESETCONTENT, 0, 0);
  SetWindowTextW(servers, L"");
  const int group =
      static_cast<int>(SendMessageW(Control(profile::TControl::ComboBox1), CB_GETCURSEL, 0, 0));
  // The other-servers entry comes after the groups: free text.
  if (group >= 0 && group < static_cast<int>(FCatalogue.Groups().size())) {
    const auto& entries = FCatalogue.Groups()[static_cast<std::size_t>(group)].Servers;
    for (const std::u16string& server : entries) AddComboEntry(servers, server);
    if (!entries.empty()) SendMessageW(servers, CB_SETCURSEL, 0, 0);
  }
  // A selection made in code tells the field's owner nothing; a load sets the text after this.
  if (!FShowing) FModel.SetServer(U16(WindowText(servers)));
}

// ---- the channel list and the start list

void TProfileWindow::Button1Click() {
  // A name IRC cannot carry throws here, and the typed text stays for correcting.
  FModel.AddChannel(U16(WindowText(Control(profile::TControl::Edit3))));
}

void TProfileWindow::Button2Click() {
  FModel.DeleteChannel(static_cast<int>(
      SendMessageW(Control(profile::TControl::CheckListBox1), LB_GETCURSEL, 0, 0)));
}

void TProfileWindow::RefreshStartList() {
  const HWND start = Control(profile::TControl::ComboBox3);
  const TNoRedrawGuard noRedraw(start);
  const std::vector<std::u16string>& entries = FModel.StartEntries();
  SendMessageW(start, CB_RESETCONTENT, 0, 0);
  std::size_t characters = 0;
  for (const std::u16string& entry : entries) characters += entry.size() + 1;
  SendMessageW(start, CB_INITSTORAGE, entries.size(), characters * sizeof(wchar_t));
  for (const std::u16string& entry : entries) AddComboEntry(start, entry);
  SendMessageW(start, CB_SETCURSEL, static_cast<WPARAM>(FModel.StartEntry()), 0);
}

void TProfileWindow::Edit1Change() {
  FModel.SetName(U16(WindowText(Control(profile::TControl::Edit1))));
}

void TProfileWindow::ShowReadiness() {
  const HWND save = Control(profile::TControl::Button3);
  const profile::TSaveReadiness readiness = FModel.Readiness();
  // The focus leaves a button before it is disabled, or it would be lost with it.
  if (!readiness.Ready && GetFocus() == save) SendMessageW(FHandle, WM_NEXTDLGCTL, 0, FALSE);
  EnableWindow(save, readiness.Ready);
}

// ---- saving and loading

namespace {

// The window's own dialogs, as the model asks for them.
class TWindowDialogs : public profile::TFormDialogs {
 public:
  TWindowDialogs(HWND window, TFileDialog& save, HWND port)
      : FWindow(window), FSave(save), FPort(port) {}

  std::optional<std::string> SaveFileName() override {
    if (!FSave.Execute(FWindow)) return std::nullopt;
    return Utf8(FSave.FileName());
  }
  bool AskYesNo(const std::string& question) override { return win32::AskYesNo(FWindow, question); }
  void ShowMessage(const std::string& text) override { win32::ShowMessage(FWindow, text); }
  void FieldRefused(profile::TField field) override {
    if (field == profile::TField::Port) SetFocus(FPort);
  }

 private:
  HWND FWindow;
  TFileDialog& FSave;
  HWND FPort;
};

}  // namespace

void TProfileWindow::Button3Click() {
  TWindowDialogs dialogs(FHandle, SaveDialog1, Control(profile::TControl::DSE1));
  FModel.Save(dialogs);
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
  FModel.Load(path);
}

// ---- the model drawn

void TProfileWindow::ShowChange(const profile::TFormChange& change) {
  using profile::TFormPart;
  struct TRestore {
    bool& Flag;
    bool Value;
    ~TRestore() { Flag = Value; }
  } restore{FShowing, std::exchange(FShowing, true)};
  const profile::TFormText& form = FModel.Form();

  if (change.Has(TFormPart::Name))
    SetWindowTextIfChanged(Control(profile::TControl::Edit1), Wide(form.Name));
  if (change.Has(TFormPart::ServerGroup)) {
    const HWND groups = Control(profile::TControl::ComboBox1);
    const int last = Count(groups, CB_GETCOUNT) - 1;
    SendMessageW(groups, CB_SETCURSEL, static_cast<WPARAM>(std::min(FModel.ServerGroup(), last)),
                 0);
    ComboBox1Change();
  }
  if (change.Has(TFormPart::Server))
    SetWindowTextIfChanged(Control(profile::TControl::ComboBox2), Wide(form.Server));
  if (change.Has(TFormPart::Port))
    SetWindowTextIfChanged(Control(profile::TControl::DSE1), Wide(form.Port));
  if (change.Has(TFormPart::Encoding)) {
    // Only a change of encoding touches the buttons: checking the one already checked again
    // costs, under Wine, as much as filling a start list of a thousand channels.
    // The encodings' buttons follow one another in the layout, so their identifiers do too.
    const std::span<const profile::TEncodingRow> rows = profile::Encodings();
    if (const HWND chosen = Control(profile::EncodingRow(form.Encoding).Control);
        SendMessageW(chosen, BM_GETCHECK, 0, 0) != BST_CHECKED)
      CheckRadioButton(FHandle, GetDlgCtrlID(Control(rows.front().Control)),
                       GetDlgCtrlID(Control(rows.back().Control)), GetDlgCtrlID(chosen));
    EncodingChanged();
  }
  if (change.Has(TFormPart::Channels)) ShowChannels(change);
  if (change.Has(TFormPart::StartList)) RefreshStartList();
  if (change.Has(TFormPart::StartEntry))
    SendMessageW(Control(profile::TControl::ComboBox3), CB_SETCURSEL,
                 static_cast<WPARAM>(FModel.StartEntry()), 0);
  if (change.Has(TFormPart::Message))
    SetWindowTextIfChanged(Control(profile::TControl::Edit2), Wide(form.Message));
  if (change.Has(TFormPart::MessageMark)) MarkStartMessage();
  if (change.Has(TFormPart::AddText)) SetWindowTextW(Control(profile::TControl::Edit3), L"");
  if (change.Has(TFormPart::Readiness)) ShowReadiness();
}

void TProfileWindow::ShowChannels(const profile::TFormChange& change) {
  const HWND list = Control(profile::TControl::CheckListBox1);
  switch (change.List) {
    case profile::TFormChange::None:
      return;
    case profile::TFormChange::Reset: {
      const TNoRedrawGuard noRedraw(list);
      SendMessageW(list, LB_RESETCONTENT, 0, 0);
      const LRESULT set = SendMessageW(list, LB_SETCOUNT, FModel.Channels().size(), 0);
      if (set == LB_ERR || set == LB_ERRSPACE) {
        // An empty model rather than rows that draw other entries than the save writes.
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        FModel.SetChannels({});
        throw std::bad_alloc();
      }
      FListExtent.Reset(FModel.Channels(), &profile::TFormChannel::Name);
      UpdateListExtent();
      return;
    }
    case profile::TFormChange::Appended: {
      const LRESULT item = SendMessageW(list, LB_ADDSTRING, 0, 0);
      if (item == LB_ERR || item == LB_ERRSPACE) throw std::bad_alloc();
      FListExtent.Append(FModel.Channels()[static_cast<std::size_t>(change.Index)].Name);
      UpdateListExtent();
      return;
    }
    case profile::TFormChange::Removed:
      SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(change.Index), 0);
      FListExtent.Remove(static_cast<std::size_t>(change.Index));
      UpdateListExtent();
      // Nothing stays selected, so a second click deletes nothing.
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      return;
    case profile::TFormChange::Moved:
      // The list box's rows stay as they are and draw the entries in their new places; the
      // selection goes with the entry.
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(change.To), 0);
      FListExtent.Move(static_cast<std::size_t>(change.Index), static_cast<std::size_t>(change.To));
      InvalidateRect(list, nullptr, FALSE);
      return;
    case profile::TFormChange::Checked: {
      RECT row;
      if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(change.Index),
                       reinterpret_cast<LPARAM>(&row)) != LB_ERR)
        InvalidateRect(list, &row, FALSE);
      return;
    }
  }
}

}  // namespace win32
