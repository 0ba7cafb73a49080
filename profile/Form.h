// The form without a window: what its fields show, turned into a channel profile and back, and
// the rules of its buttons. A window reads its controls into a TFormText, calls these, and shows
// what they return; every rule and every sentence stays here, so each window behaves alike.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Components/dialspin/SpinValue.h"
#include "profile/ChannelProfile.h"
#include "profile/IrcRules.h"

namespace profile {

struct TFormChannel {
  std::u16string Name;
  bool AutoConnect = true;  // the check mark
  bool operator==(const TFormChannel&) const = default;
};

// What the window's fields show, as the user sees it (UTF-16). A byte of a loaded file that does
// not decode is held as its stand-in (see rtl::DecodeCp932Lossless), so nothing is lost.
struct TFormText {
  std::u16string Name;    // the destination name
  std::u16string Server;  // the server field's text
  std::u16string Port;    // the port field's text, as typed
  irc::TEncoding Encoding = irc::TEncoding::Iso2022Jp;
  std::vector<TFormChannel> Channels;
  // The chosen entry of the start list: 0 (or -1, nothing chosen) for no start channel, n for
  // the n-th channel.
  int StartEntry = 0;
  std::u16string Message;
  bool operator==(const TFormText&) const = default;
};

// The port field's rules: its limits, default and steps.
const dialspin::TSpinValue& PortSpin();

// The port of the field's text as typed: text that is no number (full-width digits included) is
// port 0, which no file holds, so the save refuses it.
std::int64_t TypedPort(std::u16string_view text);
// Names each port problem by the text typed, not by the number it read as: a refusal of "abc"
// says abc, not 0.
void NamePortAsTyped(std::vector<TProblem>& problems, std::u16string_view typed);

// The form as it stands after start-up: everything empty, the default port, ISO-2022-JP.
TFormText DefaultForm();

// The form as a profile, with every problem of every field found in one pass: text code page 932
// cannot hold, line breaks, control bytes, a port that is no number from 1 to 65535 (text that
// is no number is port 0).
struct TEncodedForm {
  TChannelProfile Profile;
  std::vector<TProblem> Problems;
};
TEncodedForm EncodeForm(const TFormText& form);
// The same, but throws EProfileError naming every problem by the window's captions.
TChannelProfile ProfileFromForm(const TFormText& form);
// What the window shows for a profile: the port clamped to its limits as the field shows it, the
// start entry found ignoring letter case (a start channel that is the no-start entry's own text
// is no start channel).
TFormText FormFromProfile(const TChannelProfile& profile);
// The entry of the start list that shows the profile's start channel (TFormText::StartEntry).
int ShownStartEntry(const TChannelProfile& profile);

irc::TEncoding EncodingOf(const TFormText& form);

// Reads a channel settings file whole (path in UTF-8): its size bound first, then the engine and
// the profile's checks. Throws, naming the file, before the caller has changed anything.
TChannelProfile LoadProfile(const std::string& path);
// The question to ask before saving into path, when the save would lose some of its content;
// nothing when a save keeps everything (or there is no file).
std::optional<std::string> SaveQuestion(const std::string& path);
// Writes profile into path, keeping the file's other lines, and makes sure it is on disk.
// fields: those the save sets (see TChannelProfile::Write); a window sets them all.
void SaveProfile(const TChannelProfile& profile, const std::string& path,
                 const TWrittenFields& fields = {});

// Adding the typed text as a channel: the name gets "#" in front unless it starts with one of
// IRC's channel prefixes; nothing is trimmed. Nothing to add for empty text. Throws
// EProfileError, saying why, for a name IRC cannot carry (the typed text stays for correcting).
struct TChannelAdd {
  std::u16string Name;
  // Index of the channel with this name (letter case ignored) already in the list, whose marks
  // stay as the user set them; -1: add it, with its check mark.
  int Existing = -1;
};
std::optional<TChannelAdd> AddChannel(std::u16string_view typed,
                                      std::span<const std::u16string> channels);
// The first of names equal to name ignoring letter case, or -1; empty matches nothing.
int FindName(std::span<const std::u16string> names, std::u16string_view name);

// The start list: the no-start entry, then the channels in order.
std::vector<std::u16string> StartEntries(std::span<const std::u16string> channels);
// The entry to select after the list was rebuilt: the one equal (letter case ignored) to the
// text chosen before, else the no-start entry.
int KeptStartEntry(std::span<const std::u16string> entries, std::u16string_view remembered);

// Whether the save button may be used, and its tool tip saying why not.
struct TSaveReadiness {
  bool Ready = false;
  std::string Hint;
};
TSaveReadiness SaveReadiness(std::u16string_view name, std::size_t channelCount);

// What a one-line field keeps of pasted or dropped text: everything before the first CR or LF.
std::u16string_view FirstLine(std::u16string_view text);

// Whether text from outside the program (pasted, dropped, typed, a command-line argument) may
// enter: not when it holds a lone surrogate. Such a unit names no character, and U+DC80..U+DCFF
// stand inside the program for the bytes of a loaded file that do not decode, which a save writes
// back as those bytes: taken from outside, they would write bytes nobody typed. A character typed
// as a pair comes one unit at a time: give the unit before the caret with the low half.
bool AcceptsOutsideText(std::u16string_view text);

}  // namespace profile
