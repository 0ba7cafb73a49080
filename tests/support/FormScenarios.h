// One table of what a user does with the form and what they then see and find on disk, run by
// every front end: the form model alone, the Linux window, the Windows window and, for the rows
// that need no window, qchannel. A row that any of them runs differently fails there.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Files.h"

namespace qstest {

// One thing the user does.
struct TUserStep {
  enum TKind {
    TypeName,
    TypeServer,
    TypePort,
    TypeMessage,
    ChooseUtf8,
    ChooseIso2022Jp,
    AddChannel,   // types Text beside the add button and clicks it
    ToggleCheck,  // selects Entry and presses Space
    Delete,       // selects Entry (none for -1) and clicks the delete button
    MoveUp,       // selects Entry and presses Alt+Up
    MoveDown,
    ChooseStart,  // picks Entry of the start list
    Save,         // clicks save; the dialog answers the scenario's file, or cancels with Entry 0
    Load,         // clicks load; the dialog answers the scenario's file
  } Kind;
  std::u16string Text = {};
  int Entry = -1;
};

// What the form shows.
struct TShownForm {
  std::u16string Name, Server, Port;
  bool Utf8 = false;
  std::vector<std::pair<std::u16string, bool>> Channels;  // name, check mark
  std::vector<std::u16string> StartEntries;
  int StartEntry = -1;
  std::u16string Message;
  bool SaveEnabled = false;
  // The channel entries with a warning mark, and whether the start message's field has one.
  std::vector<int> MarkedChannels = {};
  bool MessageMarked = false;
  bool operator==(const TShownForm&) const = default;
};

// The boxes a person was shown.
struct TShownBoxes {
  std::size_t Questions = 0, Messages = 0, Errors = 0;
  bool operator==(const TShownBoxes&) const = default;
};

struct TScenario {
  const char* Name;
  std::optional<std::string> FileBefore;  // the scenario's file before the steps, if any
  std::vector<TUserStep> Steps;
  std::vector<bool> Answers;  // to the questions, in turn
  std::optional<std::string> FileAfter;
  TShownForm Shown;
  TShownBoxes Boxes;
  // A step that only a window can take: a delete, a move, the add button refusing a name, a
  // cancelled dialog. qchannel runs every other row.
  bool NeedsWindow = false;
};

const std::vector<TScenario>& FormScenarios();

// A front end under test: a fresh one for each row.
class TFrontEnd {
 public:
  virtual ~TFrontEnd() = default;
  // Runs a step; path is the scenario's file (UTF-8), answers the questions' answers left.
  virtual void Do(const TUserStep& step, const std::string& path, std::vector<bool>& answers) = 0;
  // What the form shows; nothing from a front end that has no view of the form at this point
  // (qchannel, whose only view is the file, when the file does not hold what the user typed).
  virtual std::optional<TShownForm> Shown() = 0;
  virtual TShownBoxes Boxes() = 0;
};

// Runs one row on a front end in folder and checks what it shows and what is on disk.
void RunScenario(const TScenario& scenario, TFrontEnd& frontEnd, const TTempDir& folder);

// Failures show the form as text.
void PrintTo(const TShownForm& form, std::ostream* out);

}  // namespace qstest
