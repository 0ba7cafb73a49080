// qchannel check as a build script runs it: over the 1,000 files of an installer, and over one
// file of 100,000 channels (the most a load takes). Each is measured against a floor in the same
// iteration: the engine alone reading the same files, every key of the profile (LoadProfile),
// which any check must do first.
//
// Counters: floor_ms and check_ms are the mean times of the two, ratio is check / floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cli/Qchannel.h"
#include "profile/Form.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace stdfs = std::filesystem;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A folder of files for the run, removed at its end.
class TScratch {
 public:
  TScratch() {
    path_ =
        stdfs::temp_directory_path() / ("qchannel-bench-" + std::to_string(std::random_device()()));
    stdfs::create_directories(path_);
  }
  ~TScratch() {
    std::error_code ignored;
    stdfs::remove_all(path_, ignored);
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;

  std::string Put(const std::string& name, const std::string& bytes) const {
    const std::string path = (path_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

 private:
  stdfs::path path_;
};

// A file as the window writes it: Japanese names and message, some names long enough to be
// marked, every fifth channel not joined automatically.
std::string ChannelFile(int channels, int seed) {
  std::string text = "[Dest]\r\nName=\x83\x54\x83\x93\x83\x76\x83\x8B " + std::to_string(seed) +
                     "\r\nServer=irc" + std::to_string(seed) +
                     ".example.net\r\nPort=6667\r\nUseUTF8=" + std::to_string(seed % 2) +
                     "\r\n\r\n[Channels]\r\nCount=" + std::to_string(channels) + "\r\n";
  for (int n = 1; n <= channels; ++n) {
    std::string name =
        n % 3 ? "#channel" + std::to_string(n) : "#\x93\xFA\x96\x7B" + std::to_string(n);
    if (n % 7 == 0) name += std::string(50, 'x');
    text += "Name." + std::to_string(n) + "=" + name + "\r\nAutoConnect." + std::to_string(n) +
            "=" + (n % 5 ? "1" : "0") + "\r\n";
  }
  text += "\r\n[Start]\r\nChannel=#channel1\r\nMessage=\x82\xE6\x82\xA4\x82\xB1\x82\xBB\r\n\r\n";
  return text;
}

void Measure(benchmark::State& state, const std::vector<std::string>& files) {
  std::vector<std::string> arguments = {"qchannel", "check"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  double floorMs = 0, checkMs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const std::string& file : files) {
      profile::TChannelProfile loaded = profile::LoadProfile(file);
      benchmark::DoNotOptimize(loaded.Channels.data());
    }
    const auto t1 = Clock::now();
    qchannel::TConsole console;
    const int code = qchannel::Run(arguments, console);
    benchmark::DoNotOptimize(console.Out.data());
    const auto t2 = Clock::now();
    if (code != qchannel::kDone) state.SkipWithError("check found problems");
    floorMs += Ms(t1 - t0);
    checkMs += Ms(t2 - t1);
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["floor_ms"] = floorMs / n;
  state.counters["check_ms"] = checkMs / n;
  state.counters["ratio"] = checkMs / floorMs;
}

void BM_CheckManyFiles(benchmark::State& state) {
  TScratch scratch;
  std::vector<std::string> files;
  for (int i = 0; i < state.range(0); ++i)
    files.push_back(scratch.Put("f" + std::to_string(i) + ".qchannel", ChannelFile(8, i)));
  Measure(state, files);
}
BENCHMARK(BM_CheckManyFiles)
    ->ArgName("files")
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_CheckOneBigFile(benchmark::State& state) {
  TScratch scratch;
  const std::vector<std::string> files = {
      scratch.Put("big.qchannel", ChannelFile(static_cast<int>(state.range(0)), 1))};
  Measure(state, files);
}
BENCHMARK(BM_CheckOneBigFile)
    ->ArgName("channels")
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
