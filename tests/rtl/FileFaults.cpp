/*
 * Builds tables of file calls that fail or interfere on purpose, wrapped around the calls in force
 * at that moment. The replacements are lambdas without captures, so what they need, the real calls
 * among it, sits in static variables that each builder sets anew; building a second table
 * therefore changes how an earlier one behaves. The table in force must not itself come from the
 * same builder, or a wrapped call would find itself in real and recurse without end.
 */
#include "tests/rtl/FileFaults.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string_view>

#include "rtl/TextFile.h"
#include "tests/support/Files.h"

namespace rtltest {

#ifdef _WIN32
const int kDenied = ERROR_ACCESS_DENIED;
const int kFault = ERROR_WRITE_FAULT;
const int kNoSpace = ERROR_DISK_FULL;
const int kQuota = ERROR_NOT_ENOUGH_QUOTA;
const int kOtherDevice = ERROR_NOT_SAME_DEVICE;
#else
const int kDenied = EACCES;
const int kFault = EIO;
const int kNoSpace = ENOSPC;
const int kQuota = EDQUOT;
const int kOtherDevice = EXDEV;
#endif

namespace {

rtl::TFileOps real;
TRefuse refused;
TCall failing;
int injected;
int writes;

// The mark may stand anywhere in the path, folders included. It is spelled character by character
// so that it fits whichever type TPathChar is.
bool IsNewFile(const rtl::TPathChar* path) {
  constexpr rtl::TPathChar kMark[] = {'.', 't', 'm', 'p', '-', 0};
  return std::basic_string_view<rtl::TPathChar>(path).find(kMark) != std::string_view::npos;
}

}  // namespace

void Save(const std::string& path, std::string_view bytes, int bufferSize) {
  rtl::TTextFileWriter out(path, bufferSize);
  out.Write(bytes);
  out.Commit();
}

rtl::TFileOps Faulty(TRefuse refuse, TCall call, int error) {
  real = rtl::FileOps();
  refused = refuse;
  failing = call;
  injected = error;
  writes = 0;
  rtl::TFileOps ops = real;
  ops.Open = [](const rtl::TPathChar* path, rtl::TOpenMode mode, rtl::TFileHandle& file) {
    if (failing == TCall::Open) return injected;
    // Opening an existing file still works under NewFiles, so a save can fall back to rewriting
    // the target in place.
    const bool creating = mode == rtl::TOpenMode::Create || mode == rtl::TOpenMode::CreatePrivate;
    if (refused == TRefuse::NewFiles && creating && IsNewFile(path)) return kDenied;
    return real.Open(path, mode, file);
  };
  ops.Read = [](rtl::TFileHandle file, void* data, std::size_t count, std::size_t& done) {
    if (failing == TCall::Read) return injected;
    return real.Read(file, data, count, done);
  };
  ops.Write = [](rtl::TFileHandle file, const void* data, std::size_t count, std::size_t& done) {
    // The first call goes through shortened and reports its true count in done, so the caller has
    // to call again for the rest and meets the error there.
    if (failing == TCall::Write && ++writes > 1) return injected;
    if (failing == TCall::Write) count = std::min<std::size_t>(count, 8);
    return real.Write(file, data, count, done);
  };
  ops.Fsync = [](rtl::TFileHandle file) {
    return failing == TCall::Fsync ? injected : real.Fsync(file);
  };
  ops.Close = [](rtl::TFileHandle file) {
    // The handle is really closed even when an error is reported; otherwise each injected failure
    // would leak one.
    const int closed = real.Close(file);
    return failing == TCall::Close ? injected : closed;
  };
  ops.Rename = [](const rtl::TPathChar* from, const rtl::TPathChar* to) {
    if (failing == TCall::Rename) return injected;
    if (refused == TRefuse::Rename) return kDenied;
    return real.Rename(from, to);
  };
  ops.Truncate = [](rtl::TFileHandle file, std::uint64_t length) {
    return failing == TCall::Truncate ? injected : real.Truncate(file, length);
  };
  return ops;
}

rtl::TFileOps ChangingWhileRead(const std::string& path, int times, bool sameSize) {
  static std::string target;
  static int left;
  static bool keepSize;
  real = rtl::FileOps();
  target = path;
  left = times;
  keepSize = sameSize;
  rtl::TFileOps ops = real;
  // Reports success without locking, so no lock of the reader stands in the way of the rewrite
  // done inside Read.
  ops.Lock = [](rtl::TFileHandle, rtl::TLockMode) { return 0; };
  ops.Read = [](rtl::TFileHandle file, void* data, std::size_t count, std::size_t& done) {
    if (left > 0) {
      --left;
      std::string now = qstest::ReadBytes(target);
      if (keepSize) {
        // Needs a file of at least one byte. The new first byte differs from the old one whatever
        // it was.
        now[0] = now[0] == 'a' ? 'b' : 'a';
        qstest::WriteBytes(target, now);
        // A later time stamp, as a writer some moments later would leave.
        const std::filesystem::path name(target);
        // left is already lowered here: with times 2 the first rewrite is stamped two hours ahead
        // and the second one hour ahead, so the stamps differ even if both writes share a clock
        // tick.
        std::filesystem::last_write_time(
            name, std::filesystem::last_write_time(name) + std::chrono::hours(1 + left));
      } else {
        qstest::WriteBytes(target, now + "x");
      }
    }
    return real.Read(file, data, count, done);
  };
  return ops;
}

}  // namespace rtltest
