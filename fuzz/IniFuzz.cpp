// Loads arbitrary bytes as an INI file, checks every key look-up against a plain search, writes
// the document back and loads it again: the second load must equal the first.
//
// Input: the file's bytes. An input that begins with byte 01 carries the loading options in its
// second byte (bit 0 TrimAroundEquals, 1 StripQuotes, 2 TrimTrailing, 3 KeyLinesOnly,
// 4 DropComments, 5 a one-byte read buffer) and the file after it; those options reshape lines
// again on the second load, so such inputs are checked for safety only.
//
// Build with the "fuzz" preset and run, for example:
//   build/fuzz/fuzz/ini_fuzz -max_len=65536 -max_total_time=1200 <scratch corpus> fuzz/corpus/ini
// The tests replay fuzz/corpus/ini through this entry point (fuzz/Replay.cpp).
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/Support.h"
#include "ini/BigIni.h"
#include "rtl/Cp932.h"
#include "tests/support/Dump.h"

namespace {

using fuzzing::Check;
using fuzzing::WriteFile;

using TDocument = std::vector<std::string>;

TDocument Dump(const ini::TBigIniFile& file) {
  return qstest::Dump(file, qstest::TDumpSections::Written);
}

// Every key of every section, looked up by the engine in reader and by a plain first-match
// search in the line lists of file (the same input, loaded alike).
void CheckLookUps(ini::TBigIniFile& file, ini::TBigIniFile& reader) {
  for (int s = 0; s < file.Sections.Count(); ++s) {
    const std::string section(file.Sections.Strings(s));
    Check(file.Sections.IndexOf(section) == s, "section look-up");
    const ini::TLineList& lines = file.Sections.LinesAt(s);
    for (int i = 0; i < lines.Count() && i < 64; ++i) {
      const std::string line(lines.Strings(i));
      const std::size_t equals = rtl::FindFirstChar(line, '=');
      if (equals == rtl::npos) continue;
      const std::string key = line.substr(0, equals);
      int first = -1;
      for (int j = 0; j < lines.Count() && first < 0; ++j) {
        const std::string other(lines.Strings(j));
        const std::size_t e = rtl::FindFirstChar(other, '=');
        if (e != rtl::npos && rtl::SameName(other.substr(0, e), key)) first = j;
      }
      const std::string expected(
          lines.Strings(first).substr(rtl::FindFirstChar(lines.Strings(first), '=') + 1));
      Check(reader.ReadString(section, key, "\x01missing") == expected, "key look-up");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  unsigned options = 0;
  if (bytes.size() >= 2 && bytes[0] == '\x01') {
    options = static_cast<unsigned char>(bytes[1]);
    bytes.remove_prefix(2);
  }
  static const std::string input = fuzzing::ScratchName("ini-fuzz", "in.ini");
  static const std::string output = fuzzing::ScratchName("ini-fuzz", "out.ini");
  fuzzing::TScratchCleanup cleanup{&input, &output};
  WriteFile(input, bytes);

  TDocument first;
  rtl::TStringList exported;
  {
    // packed is read only through the readers that make no line list; they must agree with
    // the line lists of file.
    ini::TBigIniFile file(""), packed("");
    for (ini::TBigIniFile* document : {&file, &packed}) {
      document->TrimAroundEquals = options & 1;
      document->StripQuotes = options & 2;
      document->TrimTrailing = options & 4;
      document->KeyLinesOnly = options & 8;
      document->DropComments = options & 16;
      document->TextBufferSize = options & 32 ? 1 : 28672;
      document->AppendFromFile(input);
    }
    rtl::TStringList packedExport;
    packed.ExportLines(packedExport);
    CheckLookUps(file, packed);
    CheckLookUps(file, file);
    first = Dump(file);
    file.ExportLines(exported);
    Check(packedExport.Count() == exported.Count(), "export before the line lists are made");
    for (int i = 0; i < exported.Count(); ++i)
      Check(packedExport.Strings(i) == exported.Strings(i),
            "export before the line lists are made");
  }
  ::unlink(output.c_str());
  {
    ini::TBigIniFile copy(output);
    copy.ImportLines(exported);
    if (options == 0) Check(Dump(copy) == first, "import of the exported lines");
    copy.Modified = true;
    copy.Commit();
  }
  ini::TBigIniFile again(output);
  if (options == 0) Check(Dump(again) == first, "second load equals the first");
  return 0;
}
