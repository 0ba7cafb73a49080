// What a save costs beside a load of the same file, in the same iteration: the question asked
// before a save (the file's inspection) and qchannel set as a whole. Each should grow with the
// file as its load does.
//
// Counters: load_ms and work_ms are the mean times of the load and of the work measured; ratio is
// work / load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cli/Qchannel.h"
#include "profile/Form.h"
#include "profile/SaveFindings.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace stdfs = std::filesystem;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A file in a folder of its own, removed at the end of the run.
class TScratchFile {
 public:
  explicit TScratchFile(std::string bytes) : bytes_(std::move(bytes)) {
    folder_ =
        stdfs::temp_directory_path() / ("save-bench-" + std::to_string(std::random_device()()));
    stdfs::create_directories(folder_);
    path_ = (folder_ / "big.qchannel").string();
    Reset();
  }
  ~TScratchFile() {
    std::error_code ignored;
    stdfs::remove_all(folder_, ignored);
  }
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;

  void Reset() const { std::ofstream(path_, std::ios::binary) << bytes_; }
  const std::string& Path() const { return path_; }

 private:
  std::string bytes_;
  stdfs::path folder_;
  std::string path_;
};

// n channels with names of nameBytes bytes, as the window writes them.
std::string Channels(int n, int nameBytes) {
  std::string text =
      "[Dest]\r\nName=Net\r\nServer=irc.example.net\r\nPort=6667\r\nUseUTF8=0\r\n\r\n"
      "[Channels]\r\nCount=" +
      std::to_string(n) + "\r\n";
  for (int i = 1; i <= n; ++i) {
    std::string name = "#" + std::to_string(i);
    name += std::string(static_cast<std::size_t>(nameBytes) - name.size(), 'x');
    text += "Name." + std::to_string(i) + "=" + name + "\r\nAutoConnect." + std::to_string(i) +
            "=1\r\n";
  }
  return text + "\r\n[Start]\r\nChannel=\r\nMessage=\r\n\r\n";
}

template <typename Work>
void Measure(benchmark::State& state, const TScratchFile& file, Work work) {
  double loadMs = 0, workMs = 0;
  for (auto _ : state) {
    file.Reset();
    const auto t0 = Clock::now();
    profile::TChannelProfile loaded = profile::LoadProfile(file.Path());
    benchmark::DoNotOptimize(loaded.Channels.data());
    const auto t1 = Clock::now();
    work();
    const auto t2 = Clock::now();
    loadMs += Ms(t1 - t0);
    workMs += Ms(t2 - t1);
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["load_ms"] = loadMs / n;
  state.counters["work_ms"] = workMs / n;
  state.counters["ratio"] = workMs / loadMs;
}

// The question before a save of 100,000 channels with names of 200 bytes (about 24 MB).
void BM_SaveQuestion(benchmark::State& state) {
  const TScratchFile file(Channels(static_cast<int>(state.range(0)), 200));
  Measure(state, file, [&] { benchmark::DoNotOptimize(profile::SaveQuestion(file.Path())); });
}
BENCHMARK(BM_SaveQuestion)
    ->ArgName("channels")
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// qchannel set --name X, read to written, on the same file.
void BM_SetName(benchmark::State& state) {
  const TScratchFile file(Channels(static_cast<int>(state.range(0)), 200));
  Measure(state, file, [&] {
    qchannel::TConsole console;
    const int code = qchannel::Run({"qchannel", "set", file.Path(), "--name", "X"}, console);
    if (code != qchannel::kDone) state.SkipWithError(console.Err.c_str());
  });
}
BENCHMARK(BM_SetName)
    ->ArgName("channels")
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
