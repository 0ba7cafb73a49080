/*
 * Holds the form's state for a window and turns user input into state changes followed by one
 * report to the listener. The edits share a shape: leave early when nothing would change, take the
 * message warning while the old state stands, change the state, gather the touched parts and
 * report last, so a listener reads a finished state. Edits that alter the names in the channel
 * list also rebuild the start list from it. The warning flags in FMarks run parallel to the
 * channels, so an insertion, removal or move must be done to both.
 */
#include "profile/FormModel.h"

#include <algorithm>

#include "profile/Encodings.h"
#include "profile/Marks.h"
#include "profile/Texts.h"

namespace profile {

namespace {

// Bit 0 says the entry has been measured. It tells a name without warnings, stored as 1, from one
// not looked at yet, stored as 0.
constexpr std::uint8_t kMeasured = 1;

// One bit per encoding, after kMeasured.
std::uint8_t MarkBit(irc::TEncoding encoding) {
  // The bit follows the encoding's position in the table: the first row gives 2, the second 4, so
  // none collides with kMeasured. The result is a single byte, which leaves room for seven rows.
  const std::span<const TEncodingRow> rows = Encodings();
  const auto at = std::find_if(rows.begin(), rows.end(),
                               [&](const TEncodingRow& row) { return row.Encoding == encoding; });
  return static_cast<std::uint8_t>(2u << (at - rows.begin()));
}

}  // namespace

TProfileFormModel::TProfileFormModel() : FForm(DefaultForm()) {
  // The start list has no entries until the channel list first changes.
  FForm.StartEntry = -1;
}

void TProfileFormModel::Report(const TFormChange& change) const {
  // Without a listener the change is dropped, not queued; a window attached later has to read the
  // state itself.
  if (change.Parts != 0 && FListener) FListener(change);
}

std::vector<std::u16string> TProfileFormModel::ChannelNames() const {
  std::vector<std::u16string> names;
  names.reserve(FForm.Channels.size());
  for (const TFormChannel& channel : FForm.Channels) names.push_back(channel.Name);
  return names;
}

// Measures on first request and caches the result, which is why a const method can write to
// FMarks. The caller must have checked entry against the size of FMarks.
std::uint8_t TProfileFormModel::MarkBits(std::size_t entry) const {
  std::uint8_t& bits = FMarks[entry];
  if (!(bits & kMeasured)) {
    bits = kMeasured;
    // All encodings are measured in one go, so SetEncoding need not clear the cache: switching
    // only changes which bit ChannelMarked tests.
    for (const TEncodingRow& row : Encodings())
      if (profile::ChannelMarked(FForm.Channels[entry].Name, row.Encoding))
        bits |= MarkBit(row.Encoding);
  }
  return bits;
}

bool TProfileFormModel::ChannelMarked(std::size_t entry) const {
  // The range test comes first because MarkBits indexes without one; an entry out of range counts
  // as unmarked.
  return entry < FMarks.size() && (MarkBits(entry) & MarkBit(Encoding())) != 0;
}

std::string TProfileFormModel::ChannelMarkText(std::size_t entry) const {
  if (!ChannelMarked(entry)) return {};
  return profile::ChannelMarkText(FForm.Channels[entry].Name, Encoding());
}

std::string TProfileFormModel::MessageMarkText() const {
  const int entry = FForm.StartEntry;
  // Entry 0 is the no-start entry and -1 means no choice, so both give an empty channel name; real
  // channels begin at 1.
  const std::u16string_view channel =
      entry > 0 && static_cast<std::size_t>(entry) < FStartEntries.size()
          ? std::u16string_view(FStartEntries[static_cast<std::size_t>(entry)])
          : std::u16string_view();
  return StartMessageMarkText(channel, FForm.Message, Encoding());
}

// The caller takes the old text before touching channel, message or encoding, and calls this once
// the new state is complete, start entry included. Otherwise both texts would come from the same
// state and the change would go unnoticed.
void TProfileFormModel::AddMessageMark(TFormChange& change, const std::string& before) const {
  if (MessageMarkText() != before) change.Add(TFormPart::MessageMark);
}

void TProfileFormModel::SetName(std::u16string text) {
  if (text == FForm.Name) return;
  FForm.Name = std::move(text);
  TFormChange change;
  change.Add(TFormPart::Name);
  // Readiness is worked out from the name and the number of channels, so a new name can alter it.
  change.Add(TFormPart::Readiness);
  Report(change);
}

// Typing a server leaves FServerGroup as it is; Load alone sets it, so ServerGroup is not reported
// here.
void TProfileFormModel::SetServer(std::u16string text) {
  if (text == FForm.Server) return;
  FForm.Server = std::move(text);
  TFormChange change;
  change.Add(TFormPart::Server);
  Report(change);
}

void TProfileFormModel::SetPort(std::u16string text) {
  if (text == FForm.Port) return;
  FForm.Port = std::move(text);
  TFormChange change;
  change.Add(TFormPart::Port);
  Report(change);
}

void TProfileFormModel::SetEncoding(irc::TEncoding encoding) {
  if (encoding == FForm.Encoding) return;
  const std::string mark = MessageMarkText();
  FForm.Encoding = encoding;
  TFormChange change;
  change.Add(TFormPart::Encoding);
  AddMessageMark(change, mark);
  Report(change);
}

void TProfileFormModel::SetMessage(std::u16string text) {
  if (text == FForm.Message) return;
  const std::string mark = MessageMarkText();
  FForm.Message = std::move(text);
  TFormChange change;
  change.Add(TFormPart::Message);
  AddMessageMark(change, mark);
  Report(change);
}

void TProfileFormModel::SetStartEntry(int entry) {
  // An index outside the list becomes -1 before the comparison, so a bad index while nothing is
  // chosen reports nothing. The size is cast to int because entry may be negative.
  if (entry < -1 || entry >= static_cast<int>(FStartEntries.size())) entry = -1;
  if (entry == FForm.StartEntry) return;
  const std::string mark = MessageMarkText();
  FForm.StartEntry = entry;
  TFormChange change;
  change.Add(TFormPart::StartEntry);
  AddMessageMark(change, mark);
  Report(change);
}

// Neither the warnings nor the start list depend on the check mark, so both stay untouched.
void TProfileFormModel::SetChecked(std::size_t entry, bool checked) {
  if (entry >= FForm.Channels.size() || FForm.Channels[entry].AutoConnect == checked) return;
  FForm.Channels[entry].AutoConnect = checked;
  TFormChange change;
  change.Add(TFormPart::Channels);
  change.List = TFormChange::Checked;
  change.Index = static_cast<int>(entry);
  Report(change);
}

// Call this after the channels have changed but before AddMessageMark: it reads the old
// FStartEntries for the remembered text, and the warning needs the new index. With "#b" chosen at
// 2 behind "#a", deleting "#a" leaves "#b" chosen at 1.
void TProfileFormModel::RefreshStartList(TFormChange& change) {
  // The chosen entry is remembered by its text, so it stays chosen wherever the rebuild puts it.
  const std::u16string remembered =
      FForm.StartEntry >= 0 && static_cast<std::size_t>(FForm.StartEntry) < FStartEntries.size()
          ? FStartEntries[static_cast<std::size_t>(FForm.StartEntry)]
          : std::u16string();
  FStartEntries = profile::StartEntries(ChannelNames());
  const int kept = KeptStartEntry(FStartEntries, remembered);
  change.Add(TFormPart::StartList);
  change.Add(TFormPart::StartEntry);
  FForm.StartEntry = kept;
}

void TProfileFormModel::AddChannel(std::u16string_view typed) {
  // A refused name throws before anything changes.
  const std::vector<std::u16string> names = ChannelNames();
  const std::optional<TChannelAdd> add = profile::AddChannel(typed, names);
  if (!add) return;
  const std::string mark = MessageMarkText();
  TFormChange change;
  // A name already in the list (apart from letter case) is not added again, and the marks the
  // user has set stay as they are.
  if (add->Existing < 0) {
    FForm.Channels.push_back({add->Name, true});
    // Zero means unmeasured; the name is measured when its mark is first asked for.
    FMarks.push_back(0);
    change.Add(TFormPart::Channels);
    change.List = TFormChange::Appended;
    change.Index = static_cast<int>(FForm.Channels.size()) - 1;
  }
  change.Add(TFormPart::AddText);
  RefreshStartList(change);
  AddMessageMark(change, mark);
  change.Add(TFormPart::Readiness);
  Report(change);
}

void TProfileFormModel::DeleteChannel(int selected) {
  if (selected < 0 || static_cast<std::size_t>(selected) >= FForm.Channels.size()) return;
  const std::string mark = MessageMarkText();
  FForm.Channels.erase(FForm.Channels.begin() + selected);
  FMarks.erase(FMarks.begin() + selected);
  TFormChange change;
  change.Add(TFormPart::Channels);
  change.List = TFormChange::Removed;
  change.Index = selected;
  RefreshStartList(change);
  AddMessageMark(change, mark);
  change.Add(TFormPart::Readiness);
  Report(change);
}

void TProfileFormModel::MoveChannel(int from, int to) {
  const int count = static_cast<int>(FForm.Channels.size());
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
  const std::string mark = MessageMarkText();
  // Rotates only the span between the two places, so the entries passed over shift by one and keep
  // their order. For A B C D, moving 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C.
  auto rotate = [from, to](auto& entries) {
    const auto first = entries.begin();
    if (from < to)
      std::rotate(first + from, first + from + 1, first + to + 1);
    else
      std::rotate(first + to, first + from, first + from + 1);
  };
  rotate(FForm.Channels);
  // The same rotation keeps each cached flag with its name, so nothing is measured again.
  rotate(FMarks);
  TFormChange change;
  change.Add(TFormPart::Channels);
  change.List = TFormChange::Moved;
  change.Index = from;
  change.To = to;
  RefreshStartList(change);
  AddMessageMark(change, mark);
  Report(change);
}

void TProfileFormModel::SetChannels(std::vector<TFormChannel> channels) {
  if (channels == FForm.Channels) return;
  const std::string mark = MessageMarkText();
  FForm.Channels = std::move(channels);
  // The new list may hold other names at the same places, so all cached flags are discarded.
  FMarks.assign(FForm.Channels.size(), 0);
  TFormChange change;
  change.Add(TFormPart::Channels);
  change.List = TFormChange::Reset;
  RefreshStartList(change);
  AddMessageMark(change, mark);
  change.Add(TFormPart::Readiness);
  Report(change);
}

bool TProfileFormModel::Save(TFormDialogs& dialogs) {
  TEncodedForm encoded = EncodeForm(FForm);
  if (!encoded.Problems.empty()) {
    // The window hears of each problem before the throw, because the exception ends the flow and
    // no dialog for a file name opens.
    for (const TProblem& problem : encoded.Problems) dialogs.FieldRefused(problem.Field);
    throw EProfileError(Describe(encoded.Problems));
  }
  const std::optional<std::string> path = dialogs.SaveFileName();
  if (!path) return false;
  // No question means nothing to confirm. A No ends the save like a cancelled dialog: false, with
  // nothing written.
  if (const std::optional<std::string> question = SaveQuestion(*path);
      question && !dialogs.AskYesNo(*question))
    return false;
  SaveProfile(encoded.Profile, *path);
  // Reached only if SaveProfile did not throw, so the confirmation never follows a failed write.
  dialogs.ShowMessage(SavedMessage(DisplayName(*path)));
  return true;
}

void TProfileFormModel::Load(const std::string& path) {
  // The whole file is read, and refused if need be, before anything changes.
  TFormText form = FormFromProfile(LoadProfile(path));
  const std::string mark = MessageMarkText();

  const int start = form.StartEntry;
  FForm = std::move(form);
  FMarks.assign(FForm.Channels.size(), 0);
  // The group of the first catalogue entry equal to the server; else the other servers, which
  // come after the groups (a catalogue that failed to read has no such entry: its last group).
  FServerGroup = 0;
  // Groups are numbered from 0, so with five groups in a complete catalogue the other servers are
  // entry 5; in an incomplete one the last group, 4, takes that role. Without a catalogue the
  // entry is 0.
  if (FCatalogue) {
    const int group = FCatalogue->GroupOf(FForm.Server);
    const int last =
        static_cast<int>(FCatalogue->Groups().size()) - (FCatalogue->Complete() ? 0 : 1);
    FServerGroup = group >= 0 ? group : last;
  }
  // RefreshStartList is not used here because it would carry over the old form's choice by its
  // text; the loaded form brings its own start entry.
  FStartEntries = profile::StartEntries(ChannelNames());
  FForm.StartEntry = start;

  TFormChange change;
  for (const TFormPart part :
       {TFormPart::Name, TFormPart::Server, TFormPart::ServerGroup, TFormPart::Port,
        TFormPart::Encoding, TFormPart::Channels, TFormPart::StartList, TFormPart::StartEntry,
        TFormPart::Message, TFormPart::Readiness})
    change.Add(part);
  change.List = TFormChange::Reset;
  AddMessageMark(change, mark);
  Report(change);
}

}  // namespace profile
