// What a load of a channel file leaves out and what a save into it would change beyond the fields
// it writes, found in one place for every front end. Each finding carries its weight for a save,
// decided here once: the windows ask their question, qchannel set wants --force, qchannel check
// fails and show --json reports it, all from the same findings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini {
class TBigIniFile;
}

namespace profile {

enum class TWeight {
  Refuses,   // no save goes ahead
  NeedsYes,  // a save goes ahead only when the user says yes (--force on the command line)
  Warning,   // said, nothing more
};

struct TFinding {
  enum TWhat {
    NotChannelFile,          // none of the sections Dest, Channels and Start: a save keeps none
                             // of the rest in the form it had
    LinesBeforeFirstHeader,  // Count lines that hold something before the first section header
    TextAfterEndMark,        // text after a byte 26, which ends a line or the whole file
    NulBytes,                // NUL bytes: the file is not text
    DroppedSections,         // Names: sections of an earlier section's name, letter case ignored
    LoneCarriageReturns,     // Count CRs inside a line: the chat client starts a new line there,
                             // a load does not, and a save would join the two
    UnreadValue,             // Names[0]: a line of a number the file's reader cannot take,
                             // Names[1]: the value read instead
    StrippedByClient,        // Names[0]: a field whose value the chat client reads without the
                             // blanks at its ends or the quotes around it (profile/Marks.h)
  };
  TWhat What;
  int Count = {};
  std::vector<std::string> Names = {};  // UTF-8
  bool operator==(const TFinding&) const = default;
};

// The weight of each kind of finding.
TWeight WeightOf(TFinding::TWhat what);

// The label before a line of a report that names something of that weight.
std::string_view WeightLabel(TWeight weight);

// What the finding is about, in UTF-8: one item of a list, without a full stop.
std::string Describe(const TFinding& finding);

struct TInspection {
  std::vector<TFinding> Findings;
  // Something other than line ends: a file of nothing is no file to inspect.
  bool HoldsText = false;

  bool Any(TWeight weight) const;
  const TFinding* Find(TFinding::TWhat what) const;
};

// The findings of a file's bytes: what a load of them drops and a save of them would lose. Linear
// in the bytes.
TInspection InspectBytes(std::string_view bytes);

// The findings of the file at path (UTF-8), read within the channel file bound; nothing for a
// missing file or a folder. Throws rtl::EInOutError when the file cannot be read.
TInspection InspectFile(const std::string& path);

// Adds what the reader makes of the loaded document's lines: a line of a number (the port, the
// encoding, the count, a channel's check mark) that it cannot take, read as the default instead.
void InspectValues(ini::TBigIniFile& file, TInspection& inspection);

// Adds the fields without a mark of their own in the windows (the destination name, the server)
// whose value the chat client reads changed; the channels and the start message carry theirs.
void InspectFields(std::u16string_view name, std::u16string_view server, TInspection& inspection);

// InspectFile, then InspectValues of the file loaded.
TInspection InspectChannelFile(const std::string& path);

// The question a window asks before a save into the file named displayName, in UTF-8, when a
// finding needs the user's yes; nothing when none does.
std::optional<std::string> SaveQuestion(const TInspection& inspection,
                                        const std::string& displayName);

}  // namespace profile
