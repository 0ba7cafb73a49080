// The channel settings of one destination as the file holds them, without any window: the
// fields as code page 932 bytes, read from and written to an INI document in the file's own key
// order and with its defaults. Every check that a save or a load makes lives here, so that the
// window and any other caller refuse the same things with the same words.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "profile/ChannelFile.h"

namespace ini {
class TBigIniFile;
}

namespace profile {

struct TChannelEntry {
  std::string Name;
  bool AutoConnect = true;
  bool operator==(const TChannelEntry&) const = default;
};

// The fields of a profile, as messages name them.
enum class TField { Name, Server, Port, Channel, StartChannel, Message };

// What messages call each field (UTF-8), indexed by TField. The window passes its own captions.
using TFieldNames = std::array<std::string, 6>;
const TFieldNames& DefaultFieldNames();

// Something that keeps a profile out of a file.
struct TProblem {
  enum TKind {
    Unencodable,  // a character code page 932 cannot hold
    LineBreak,    // CR or LF: the rest would become lines of their own
    ControlChar,  // byte 26 or NUL: the next load would end the line or the file there
    PortRange,    // the port is not a number from 1 to 65535
  };
  TField Field;
  TKind Kind;
  char32_t Character = 0;  // the offending character, for the first three kinds
  std::string Channel;     // for TField::Channel: the channel's name, UTF-8
  std::string Port = {};   // for PortRange: the port as the field shows it, UTF-8
};

// One line per problem, in the order given: the field (and channel), then what is wrong.
std::string Describe(const std::vector<TProblem>& problems,
                     const TFieldNames& names = DefaultFieldNames());

// The file's name without its folder (the platform's separators), as messages show it.
std::string DisplayName(std::string_view path);

// A failure of a profile's own rules: the message is for the user.
class EProfileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns text shown to the user into code page 932 bytes. Every character the code page cannot
// hold is recorded with its field, and left out of the bytes, so one pass finds them all.
// The refusal of a file, to load or to save, of more than ChannelFile::MaxChannels channels: the
// sentence, and the error that puts the file's name before it.
std::string TooManyChannelsText(std::int64_t count);
EProfileError TooManyChannels(const std::string& fileName, std::int64_t count);

class TTextEncoder {
 public:
  std::string Encode(std::u16string_view text, TField field, std::u16string_view channel = {});
  const std::vector<TProblem>& Problems() const { return FProblems; }

 private:
  std::vector<TProblem> FProblems;
};

class TChannelProfile {
 public:
  std::string Name;
  std::string Server;
  // Wide enough for any value a field can hold; a file holds 1 to 65535.
  std::int64_t Port = ChannelFile::DefaultPort;
  bool UseUTF8 = false;
  std::vector<TChannelEntry> Channels;
  std::string StartChannel;  // empty: none
  std::string Message;

  // Every field equal, the channels in the same order.
  bool operator==(const TChannelProfile&) const = default;

  // Reads every key with the file's defaults. Throws EProfileError, before anything is taken,
  // for a file that is not a channel file (it holds something, but none of the sections Dest,
  // Channels and Start) and for one that claims more than ChannelFile::MaxChannels channels.
  void Read(ini::TBigIniFile& file);
  // Writes every key in the file's order. Throws EProfileError, before the first write, when
  // Problems() finds anything or there are more channels than a load takes (TooManyChannels).
  void Write(ini::TBigIniFile& file) const;

  // Text that would not read back as it stands (line breaks, byte 26, NUL), and a port outside
  // the file's range; at most one problem per field and channel.
  std::vector<TProblem> Problems() const;

  // The first channel whose name equals StartChannel ignoring letter case, or -1 (also for an
  // empty StartChannel).
  int StartIndex() const;
};

// What a save into an existing file would not keep of it. A save writes the document's sections
// in the engine's layout, so it drops what the engine does not load.
struct TLostContent {
  int LinesBeforeFirstHeader = 0;  // lines that hold something before the first section header
  bool TextAfterEndMark = false;   // text after a byte 26, which ends a line or the whole file
  bool NulBytes = false;           // NUL bytes: the file is not text
  // Sections dropped for a name equal to an earlier section's, letter case ignored (the earlier
  // one is kept), in UTF-8 as their headers spell them; each name once.
  std::vector<std::string> DroppedSections;
  // The file holds a section Dest, Channels or Start: it is a channel file, whatever else it has.
  bool ChannelSections = false;

  explicit operator bool() const {
    return LinesBeforeFirstHeader > 0 || TextAfterEndMark || NulBytes || !DroppedSections.empty();
  }
  bool operator==(const TLostContent&) const = default;
};

// What a save into fileName would lose: nothing for a missing or empty file, or a channel file
// that holds only what a save keeps. Reads the file within the channel file bound; throws
// rtl::EInOutError when it exists but cannot be read, or is past the bound (ini::FileTooLarge).
TLostContent SaveWouldLoseContent(const std::string& fileName);

// The question a window asks before such a save, in UTF-8: that the file named displayName is no
// channel file (only when it holds none of the channel sections), or what of it would go; then
// whether to save all the same.
std::string SaveLossQuestion(const TLostContent& lost, const std::string& displayName);

}  // namespace profile
