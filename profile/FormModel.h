// The form's state and its flows, without any window. Each window is a view over one of these: it
// draws what the model holds, hands it what the user types, picks and clicks, and shows the
// dialogs the model asks for; the model says what changed, so a window redraws only that. Every
// sequence of steps (load, save, add, delete, move, the start list) is written here once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/Catalogue.h"
#include "profile/ChannelProfile.h"
#include "profile/Form.h"
#include "profile/IrcRules.h"

namespace profile {

// The parts of the form a change touched, as bits of TFormChange::Parts.
enum class TFormPart : std::uint32_t {
  Name = 1u << 0,
  Server = 1u << 1,  // the server's text; with ServerGroup, the group and its list too
  ServerGroup = 1u << 2,
  Port = 1u << 3,
  Encoding = 1u << 4,  // the chosen encoding; every mark may have changed with it
  Channels = 1u << 5,  // the channel list, as TFormChange::List says
  StartList = 1u << 6,
  StartEntry = 1u << 7,
  Message = 1u << 8,
  MessageMark = 1u << 9,
  Readiness = 1u << 10,  // the save button's state and hint
  AddText = 1u << 11,    // the text typed for a new channel is to be emptied
};

struct TFormChange {
  std::uint32_t Parts = 0;
  // How the channel list changed, when Parts holds Channels.
  enum TListEdit {
    None,
    Reset,     // every entry anew
    Appended,  // one entry at the end: Index
    Removed,   // the entry at Index; nothing stays selected
    Moved,     // the entry at Index now at To; the selection goes with it
    Checked,   // the check mark of the entry at Index
  } List = None;
  int Index = -1;
  int To = -1;

  bool Has(TFormPart part) const { return (Parts & static_cast<std::uint32_t>(part)) != 0; }
  void Add(TFormPart part) { Parts |= static_cast<std::uint32_t>(part); }
  bool operator==(const TFormChange&) const = default;
};

// What the model asks of a window during a flow. Errors are not among them: a flow that fails
// throws (EProfileError, rtl::EInOutError), the state as it was before, and the window's one error
// guard shows the box.
class TFormDialogs {
 public:
  virtual ~TFormDialogs() = default;
  // The save dialog: the chosen file's path in UTF-8, or nothing when the user cancels.
  virtual std::optional<std::string> SaveFileName() = 0;
  // A question with Yes and No, No the default; true for Yes.
  virtual bool AskYesNo(const std::string& question) = 0;
  // The plain confirmation box.
  virtual void ShowMessage(const std::string& text) = 0;
  // A field whose text the file cannot hold, before the error box names it: the window may put
  // the user there.
  virtual void FieldRefused(TField /*field*/) {}
};

class TProfileFormModel {
 public:
  // Whoever wants to hear of changes; called once per change, after the state has changed.
  using TListener = std::function<void(const TFormChange&)>;

  TProfileFormModel();

  void SetListener(TListener listener) { FListener = std::move(listener); }
  // The catalogue a load looks the server's group up in; nothing: every server is another
  // server. The model does not own it.
  void SetCatalogue(const TServerCatalogue* catalogue) { FCatalogue = catalogue; }

  // ---- the state
  const TFormText& Form() const { return FForm; }
  irc::TEncoding Encoding() const { return EncodingOf(FForm); }
  // The entry of the group list a load chose for its server: an index of the catalogue's groups,
  // or the last entry, the other servers (-1 before any load).
  int ServerGroup() const { return FServerGroup; }
  const std::vector<TFormChannel>& Channels() const { return FForm.Channels; }
  std::vector<std::u16string> ChannelNames() const;
  // The start list's entries: empty until the channel list first changes or a file is loaded,
  // then the no-start entry and the channels in order.
  const std::vector<std::u16string>& StartEntries() const { return FStartEntries; }
  // The chosen entry of the start list, -1 while it has none.
  int StartEntry() const { return FForm.StartEntry; }
  TSaveReadiness Readiness() const { return SaveReadiness(FForm.Name, FForm.Channels.size()); }
  // Whether the entry has a warning in the chosen encoding, and its words (empty without one).
  bool ChannelMarked(std::size_t entry) const;
  std::string ChannelMarkText(std::size_t entry) const;
  // The start message's warning, empty without one.
  std::string MessageMarkText() const;

  // ---- the user's input; each reports what changed
  void SetName(std::u16string text);
  void SetServer(std::u16string text);
  void SetPort(std::u16string text);
  void SetEncoding(irc::TEncoding encoding);
  void SetMessage(std::u16string text);
  void SetStartEntry(int entry);
  void SetChecked(std::size_t entry, bool checked);

  // 「を追加」 with the text typed beside it. A name IRC cannot carry throws EProfileError and the
  // typed text stays for correcting.
  void AddChannel(std::u16string_view typed);
  // 「選択しているチャンネルを削除」 with the selected entry; -1 (nothing selected) does nothing.
  void DeleteChannel(int selected);
  // Moves an entry to another place, with its check mark; out of range does nothing.
  void MoveChannel(int from, int to);
  // The whole list as a window's list holds it after an edit made there (a drop of entries
  // within it): the start list follows as after any other change of the list.
  void SetChannels(std::vector<TFormChannel> channels);

  // Everything the file cannot hold is found before the save dialog opens, so the user puts it
  // all right in one trip. True when the file was written.
  bool Save(TFormDialogs& dialogs);
  // Loads a channel settings file (path in UTF-8): the whole file is read, and refused if need
  // be, before anything changes.
  void Load(const std::string& path);

 private:
  void Report(const TFormChange& change) const;
  // Rebuilds the start list, keeping the chosen entry where its text still is.
  void RefreshStartList(TFormChange& change);
  void AddMessageMark(TFormChange& change, const std::string& before) const;
  std::uint8_t MarkBits(std::size_t entry) const;

  TFormText FForm;
  int FServerGroup = -1;
  std::vector<std::u16string> FStartEntries;
  // Per entry, whether its name has a mark in UTF-8 (bit 0) and in ISO-2022-JP (bit 1), bit 2 once
  // measured: a name never changes in the list, so a change of encoding reads a number per entry
  // instead of measuring every name again, and a load of many channels measures only those shown.
  mutable std::vector<std::uint8_t> FMarks;
  const TServerCatalogue* FCatalogue = nullptr;
  TListener FListener;
};

}  // namespace profile
