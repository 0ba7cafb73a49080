// Saves a document over an existing file while one system call of the save fails, chosen by the
// input: whatever fails, the file afterwards holds either its old bytes or exactly the new ones,
// never a mixture, and no temporary file stays behind.
//
// Input: byte 0 picks the call that fails (0 none, 1 open, 2 read, 3 write, 4 sync, 5 close,
// 6 rename, 7 truncate); its bit 6 makes an open or a rename fail as refused (EACCES), which the
// save answers by rewriting the file in place; its high bit gives the file a second name (a hard
// link, which makes the save rewrite the file in place too); byte 1 is the number of calls of that
// kind that succeed first; byte 2 the write buffer's size; the rest splits at the first NUL into
// the old file and the lines of the new document.
//
// Build with the "fuzz" preset and run, for example:
//   build/fuzz/fuzz/write_fuzz -max_len=4096 -max_total_time=600 <scratch corpus> fuzz/corpus/write
// The tests replay fuzz/corpus/write through this entry point (fuzz/Replay.cpp).
#include <dirent.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/Support.h"
#include "ini/BigIni.h"
#include "rtl/FileOps.h"
#include "rtl/HookOverride.h"
#include "rtl/IoError.h"

namespace {

using fuzzing::Check;
using fuzzing::WriteFile;

const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = std::string(fuzzing::ScratchFolder()) + "/write-fuzz-XXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr, "scratch folder");
    return pattern;
  }();
  // Registered once the name is complete, so that it is removed before the name is destroyed
  // (handlers and static objects end in the reverse order of their completion).
  [[maybe_unused]] static const int removal = std::atexit([] { ::rmdir(folder.c_str()); });
  return folder;
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
      bytes.append(chunk, got);
    std::fclose(in);
  }
  return bytes;
}

int EntryCount(const std::string& folder) {
  int count = 0;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (entry->d_name[0] != '.' || (entry->d_name[1] != '\0' && entry->d_name[1] != '.')) ++count;
    ::closedir(dir);
  }
  return count;
}

int failingCall = 0;
int callsLeft = 0;
bool refused = false;

// True when this call of kind is the one to fail.
bool Fails(int kind) {
  return failingCall == kind && callsLeft-- == 0;
}

rtl::TFileOps Injecting(const rtl::TFileOps& system) {
  static rtl::TFileOps real;
  real = system;
  rtl::TFileOps ops = system;
  ops.Open = [](const char* path, rtl::TOpenMode mode, int& file) {
    return Fails(1) ? (refused ? EACCES : ENOSPC) : real.Open(path, mode, file);
  };
  ops.Read = [](int fd, void* data, std::size_t count, std::size_t& done) {
    return Fails(2) ? EIO : real.Read(fd, data, count, done);
  };
  ops.Write = [](int fd, const void* data, std::size_t count, std::size_t& done) {
    return Fails(3) ? ENOSPC : real.Write(fd, data, count, done);
  };
  ops.Fsync = [](int fd) { return Fails(4) ? EIO : real.Fsync(fd); };
  ops.Close = [](int fd) {
    const int result = real.Close(fd);
    return Fails(5) ? EIO : result;
  };
  ops.Rename = [](const char* from, const char* to) {
    return Fails(6) ? (refused ? EACCES : EXDEV) : real.Rename(from, to);
  };
  ops.Truncate = [](int fd, std::uint64_t length) {
    return Fails(7) ? EIO : real.Truncate(fd, length);
  };
  return ops;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool linked = (data[0] & 0x80) != 0;
  const std::string path = Folder() + "/target.ini";
  const std::string link = Folder() + "/link.ini";
  fuzzing::TScratchCleanup cleanup{&path, &link};

  const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::size_t split = rest.find('\0');
  const std::string_view old = rest.substr(0, split);
  const std::string_view lines = split == std::string_view::npos ? "" : rest.substr(split + 1);
  WriteFile(path, old);
  if (linked) Check(::link(path.c_str(), link.c_str()) == 0, "hard link");

  ini::TBigIniFile file(path);
  file.TextBufferSize = 1 + data[2];
  rtl::TStringList source;
  for (std::size_t start = 0; start <= lines.size();) {
    const std::size_t end = std::min(lines.find('\n', start), lines.size());
    source.Add(std::string(lines.substr(start, end - start)));
    start = end + 1;
  }
  file.ImportLines(source);
  rtl::TStringList written;
  file.ExportLines(written);
  std::string expected;
  for (int i = 0; i < written.Count(); ++i) expected += written.Strings(i) + "\r\n";
  const std::string before = ReadAll(path);

  failingCall = data[0] & 7;
  refused = (data[0] & 0x40) != 0;
  callsLeft = data[1];
  bool failed = false;
  {
    const rtl::THookOverride<rtl::TFileOps> injecting(rtl::SetFileOps, Injecting(rtl::FileOps()));
    file.Modified = true;
    try {
      file.Commit();
    } catch (const rtl::EInOutError&) {
      failed = true;
    }
  }
  failingCall = 0;
  const std::string after = ReadAll(path);
  Check(after == (failed ? before : expected), "the file is the old one or the whole new one");
  if (linked) Check(ReadAll(link) == after, "both names show one file");
  Check(EntryCount(Folder()) == (linked ? 2 : 1), "no temporary file stays");
  file.Modified = false;
  return 0;
}
