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
#include "profile/IrcRules.h"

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

// The file's name without its folder (rtl::FileNameOf), as messages show it.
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

// Which fields a write sets. A field left out keeps its line as the file has it, byte for byte,
// even where the file's reader cannot take it; its key is written only where the file lacks it
// (the channels' own keys never are).
struct TWrittenFields {
  bool Name = true, Server = true, Port = true, Encoding = true, Channels = true,
       StartChannel = true, Message = true;
};

class TChannelProfile {
 public:
  std::string Name;
  std::string Server;
  // Wide enough for any value a field can hold; a file holds 1 to 65535.
  std::int64_t Port = ChannelFile::DefaultPort;
  irc::TEncoding Encoding = irc::TEncoding::Iso2022Jp;
  std::vector<TChannelEntry> Channels;
  std::string StartChannel;  // empty: none
  std::string Message;

  // Every field equal, the channels in the same order.
  bool operator==(const TChannelProfile&) const = default;

  // Reads every key with the file's defaults. Throws EProfileError, before anything is taken,
  // for a file that is not a channel file (it holds something, but none of the sections Dest,
  // Channels and Start) and for one that claims more than ChannelFile::MaxChannels channels.
  void Read(ini::TBigIniFile& file);
  // Writes the keys of fields in the file's order. Throws EProfileError, before the first write,
  // when Problems() finds anything or there are more channels than a load takes (TooManyChannels).
  void Write(ini::TBigIniFile& file, const TWrittenFields& fields = {}) const;

  // Text that would not read back as it stands (line breaks, byte 26, NUL), and a port outside
  // the file's range; at most one problem per field and channel.
  std::vector<TProblem> Problems() const;

  // The first channel whose name equals StartChannel ignoring letter case, or -1 (also for an
  // empty StartChannel).
  int StartIndex() const;
};

}  // namespace profile
