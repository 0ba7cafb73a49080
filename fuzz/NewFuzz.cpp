// Runs qchannel new on arbitrary bytes as its JSON document, through to the files written and
// read back. Whatever the document, the answer is done, problems or a mistake in the document,
// never a file error or a crash; a refused document writes nothing; and every file written
// shows as a document that makes the very same bytes again.
//
// A document whose first byte is "[" is an array for --out-dir (a scratch folder), anything else
// one object for one file.
//
// Build with the "fuzz" preset and run, for example:
//   build/fuzz/fuzz/new_fuzz -max_len=65536 -max_total_time=600 <scratch corpus> fuzz/corpus/new
// The tests replay fuzz/corpus/new through this entry point (fuzz/Replay.cpp).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/JsonForm.h"
#include "cli/Qchannel.h"
#include "fuzz/Support.h"

namespace {

using fuzzing::Check;
namespace stdfs = std::filesystem;

struct TRun {
  int Code;
  std::string Out;
  std::string Err;
};

TRun Qchannel(const std::vector<std::string>& arguments, const std::string& input) {
  qchannel::TConsole console;
  console.ReadInput = [&](std::size_t limit) { return input.substr(0, limit + 1); };
  std::vector<std::string> all = {"qchannel"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const int code = qchannel::Run(all, console);
  return {code, std::move(console.Out), std::move(console.Err)};
}

std::string Bytes(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file shown as a document and made anew from it: the same bytes, nothing left out.
void CheckRoundTrip(const stdfs::path& file, const stdfs::path& again) {
  const TRun shown = Qchannel({"show", "--json", file.string()}, "");
  Check(shown.Code == qchannel::kDone, "a written file shows");
  Check(!qchannel::ParseJson(shown.Out, "show").contains("leftOut"),
        "a written file holds nothing a document leaves out");
  stdfs::remove(again);
  const TRun remade = Qchannel({"new", again.string(), "--json", "-"}, shown.Out);
  Check(remade.Code == qchannel::kDone, "the shown document is taken");
  Check(Bytes(again) == Bytes(file), "the shown document makes the same bytes");
  stdfs::remove(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const stdfs::path folder = fuzzing::ScratchName("new-fuzz", "out");
  static const stdfs::path single = fuzzing::ScratchName("new-fuzz", "one.qchannel");
  static const stdfs::path again = fuzzing::ScratchName("new-fuzz", "again.qchannel");
  const std::string document(reinterpret_cast<const char*>(data), size);
  const bool array = !document.empty() && document.front() == '[';

  std::error_code ignored;
  stdfs::remove_all(folder, ignored);
  stdfs::remove(single, ignored);
  stdfs::create_directories(folder);
  const TRun run = array ? Qchannel({"new", "--json", "-", "--out-dir", folder.string()}, document)
                         : Qchannel({"new", single.string(), "--json", "-"}, document);
  // A file error only where the document names a file this system cannot make (a name Windows
  // holds may be too long for Linux), and then it names that file.
  Check(run.Code == qchannel::kDone || run.Code == qchannel::kProblems ||
            run.Code == qchannel::kUsage ||
            (array && run.Code == qchannel::kFileError &&
             run.Err.find(folder.string()) != std::string::npos),
        "a document is done, refused or a mistake, never a file error of its own");
  Check(run.Code == qchannel::kDone || !run.Err.empty(), "a refusal says why");

  std::vector<stdfs::path> entries;
  for (const auto& entry : stdfs::directory_iterator(folder)) entries.push_back(entry.path());
  // On Windows a save leaves its lock file, hidden, beside the file it saved: not a file the
  // document asked for.
  std::vector<stdfs::path> written;
  for (const stdfs::path& path : entries) {
    const stdfs::path saved = stdfs::path(path).replace_extension();
    if (path.extension() != ".lock" ||
        std::find(entries.begin(), entries.end(), saved) == entries.end())
      written.push_back(path);
  }
  if (stdfs::exists(single)) written.push_back(single);
  if (run.Code != qchannel::kDone) {
    Check(written.empty(), "a refused document writes nothing");
  } else {
    std::size_t saved = 0;
    for (std::size_t at = 0; (at = run.Out.find("に保存しました。", at)) != std::string::npos; ++at)
      ++saved;
    Check(written.size() == saved, "a document that is done writes the files it says");
    for (const stdfs::path& file : written) CheckRoundTrip(file, again);
  }
  stdfs::remove_all(folder, ignored);
  stdfs::remove(single, ignored);
  return 0;
}
