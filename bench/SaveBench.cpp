// What a save costs beside a load of the same file, in the same iteration: the question asked
// before a save (the file's inspection), qchannel set as a whole, and the window's save into a
// file of five million sections. Each should grow with the file as its load does.
//
// Counters: load_ms and work_ms are the mean times of the load and of the work measured; ratio is
// work / load. sync_ms is the part of work_ms spent waiting for the disk (fsync of the file and of
// its folder), which depends on the disk more than on the program; ratio_unsynced leaves it out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <type_traits>

#include "bench/BenchFiles.h"
#include "bench/Ratio.h"
#include "cli/Qchannel.h"
#include "profile/Form.h"
#include "rtl/FileOps.h"
#include "rtl/FileSystem.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::Ms;

// A file of the run, put back before each iteration, as the work may change it. It is put on the
// disk as a file saved long before would be, so that a save does not wait for the put's own
// writing to reach the disk.
class TScratchFile {
 public:
  explicit TScratchFile(std::string bytes) : bytes_(std::move(bytes)) { Reset(); }
  void Reset() {
    path_ = scratch_.Put("big.qchannel", bytes_);
    rtl::TNativePath native;
    rtl::TFileHandle handle{};
    const rtl::TFileOps& ops = rtl::SystemFileOps();
    if (rtl::sys::NativePath(path_, native) != 0 ||
        ops.Open(native.c_str(), rtl::TOpenMode::Update, handle) != 0)
      return;
    ops.Fsync(handle);
    ops.Close(handle);
  }
  const std::string& Path() const { return path_; }

 private:
  bench::TScratch scratch_;
  std::string bytes_;
  std::string path_;
};

// The time spent in fsync while a TSyncTimer is in force.
double gSyncMs = 0;
rtl::TFileOps gSystemOps;

class TSyncTimer {
 public:
  TSyncTimer() {
    gSystemOps = rtl::SystemFileOps();
    rtl::TFileOps timed = gSystemOps;
    timed.Fsync = [](rtl::TFileHandle file) {
      const auto t0 = Clock::now();
      const int result = gSystemOps.Fsync(file);
      gSyncMs += Ms(Clock::now() - t0);
      return result;
    };
    before_ = rtl::SetFileOps(timed);
  }
  ~TSyncTimer() { rtl::SetFileOps(before_); }
  TSyncTimer(const TSyncTimer&) = delete;
  TSyncTimer& operator=(const TSyncTimer&) = delete;

 private:
  rtl::TFileOps before_;
};

template <typename Work>
void Measure(benchmark::State& state, TScratchFile& file, Work work) {
  // A load and the work, each timed alone.
  double loadMs = 0, workMs = 0;
  const auto round = [&] {
    file.Reset();
    auto t0 = Clock::now();
    std::optional<profile::TChannelProfile> loaded = profile::LoadProfile(file.Path());
    benchmark::DoNotOptimize(loaded->Channels.data());
    loadMs = Ms(Clock::now() - t0);
    if constexpr (std::is_invocable_v<Work>) {
      // Work that reads the file itself starts from the heap the load started from; with the
      // load's result kept, the work alone would pay for fresh memory.
      loaded.reset();
      t0 = Clock::now();
      work();
    } else {
      t0 = Clock::now();
      work(*loaded);
    }
    workMs = Ms(Clock::now() - t0);
  };
  const TSyncTimer timer;
  // Untimed first: the process pays for its heap's first use once, not whichever comes first.
  round();
  gSyncMs = 0;
  double loadSum = 0, workSum = 0;
  for (auto _ : state) {
    round();
    loadSum += loadMs;
    workSum += workMs;
    state.SetIterationTime(workMs / 1000);
  }
  bench::PutRatio(state, "load_ms", loadSum, "work_ms", workSum);
  state.counters["sync_ms"] = gSyncMs / static_cast<double>(state.iterations());
  state.counters["ratio_unsynced"] = (workSum - gSyncMs) / loadSum;
}

// The question before a save of 100,000 channels with names of 200 bytes (about 24 MB).
void BM_SaveQuestion(benchmark::State& state) {
  TScratchFile file(bench::ChannelFile(static_cast<int>(state.range(0)), 1, 200));
  Measure(state, file, [&] { benchmark::DoNotOptimize(profile::SaveQuestion(file.Path())); });
}
BENCHMARK(BM_SaveQuestion)
    ->ArgName("channels")
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// qchannel set --name X, read to written, on the same file: with 200-byte names each channel
// gets a warning of its own, which set then says; with an installer's names (name_bytes 0) one
// channel in seven does.
void BM_SetName(benchmark::State& state) {
  TScratchFile file(
      bench::ChannelFile(static_cast<int>(state.range(0)), 1, static_cast<int>(state.range(1))));
  Measure(state, file, [&] {
    qchannel::TConsole console;
    const int code = qchannel::Run({"qchannel", "set", file.Path(), "--name", "X"}, console);
    if (code != qchannel::kDone) state.SkipWithError(console.Err.c_str());
  });
}
BENCHMARK(BM_SetName)
    ->ArgNames({"channels", "name_bytes"})
    ->Args({100000, 200})
    ->Args({100000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A channel file followed by sections of other programs, each a header of a short name (so that
// five million stay within the load bound).
std::string ManySections(int sections) {
  std::string text = bench::ChannelFile(1);
  text.reserve(text.size() + static_cast<std::size_t>(sections) * 10);
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int n = 0; n < sections; ++n) {
    text += '[';
    for (int rest = n; rest > 0 || text.back() == '['; rest /= 36) text += kDigits[rest % 36];
    text += "]\r\n";
  }
  return text;
}

// The window's save of a changed name into a file of five million sections.
void BM_SaveManySections(benchmark::State& state) {
  TScratchFile file(ManySections(static_cast<int>(state.range(0))));
  Measure(state, file, [&](const profile::TChannelProfile& loaded) {
    profile::TChannelProfile changed = loaded;
    changed.Name = "X";
    profile::SaveProfile(changed, file.Path());
  });
}
BENCHMARK(BM_SaveManySections)
    ->ArgName("sections")
    ->Arg(5000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
