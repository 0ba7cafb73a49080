// qchannel check as a build script runs it: over the 1,000 files of an installer, and over one
// file of 100,000 channels (the most a load takes). Each is measured against a floor in the same
// iteration: the engine alone reading the same files, every key of the profile (LoadProfile),
// which any check must do first.
//
// Counters: floor_ms and check_ms are the mean times of the two, ratio is check / floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/Ratio.h"
#include "cli/Qchannel.h"
#include "profile/Form.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::ChannelFile;
using bench::Ms;
using bench::TScratch;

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
  bench::PutRatio(state, "floor_ms", floorMs, "check_ms", checkMs);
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
