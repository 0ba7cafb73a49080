// Loads arbitrary bytes as a channel settings file and checks the profile's round trip: what a
// load reads, a save over that same document writes so that the next load reads it again, and
// the document written out and loaded anew reads the same too. A profile that the save refuses
// leaves the document as it was.
//
// Build with the "fuzz" preset and run, for example:
//   build/fuzz/fuzz/profile_fuzz -max_len=65536 -max_total_time=600 <scratch corpus>
//   fuzz/corpus/ini
// The tests replay fuzz/corpus/ini through this entry point (fuzz/Replay.cpp).
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/Support.h"
#include "ini/BigIni.h"
#include "profile/ChannelProfile.h"

namespace {

using fuzzing::Check;
using fuzzing::WriteFile;

std::string ExportText(ini::TBigIniFile& file) {
  rtl::TStringList lines;
  file.ExportLines(lines);
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) text += lines.Strings(i) + "\r\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string input = fuzzing::ScratchName("profile-fuzz", "in.qchannel");
  static const std::string output = fuzzing::ScratchName("profile-fuzz", "out.qchannel");
  fuzzing::TScratchCleanup cleanup{&input, &output};
  WriteFile(input, std::string_view(reinterpret_cast<const char*>(data), size));

  ini::TBigIniFile file(input);
  profile::TChannelProfile loaded;
  try {
    loaded.Read(file);
  } catch (const profile::EProfileError&) {
    return 0;
  }
  // The window brings the port into its range before a save.
  if (loaded.Port < 1) loaded.Port = 1;
  if (loaded.Port > 65535) loaded.Port = 65535;

  if (!loaded.Problems().empty()) {
    const std::string before = ExportText(file);
    const bool modified = file.Modified;
    bool refused = false;
    try {
      loaded.Write(file);
    } catch (const profile::EProfileError&) {
      refused = true;
    }
    Check(refused, "a profile with problems is refused");
    Check(ExportText(file) == before && file.Modified == modified, "a refusal changes nothing");
    file.Modified = false;
    return 0;
  }

  loaded.Write(file);
  profile::TChannelProfile again;
  again.Read(file);
  Check(again == loaded, "read after a save over the same document");

  WriteFile(output, ExportText(file));
  file.Modified = false;
  ini::TBigIniFile reloaded(output);
  profile::TChannelProfile third;
  third.Read(reloaded);
  Check(third == loaded, "read after the document went through a file");
  return 0;
}
