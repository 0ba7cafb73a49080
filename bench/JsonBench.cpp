// The JSON documents qchannel new reads, as another program may make them: one object of very many
// members, at the top or under the ignored "leftOut". Each iteration parses a document of n
// members and one of 10 n members; the cost must grow in proportion to the members.
//
// Counters: small_ms and large_ms are the mean processor times of the two (the process's own, so
// other programs on a busy machine do not count), ratio is large / small (10 for a parse in
// linear time).
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "bench/Ratio.h"
#include "cli/JsonForm.h"

namespace {

double Ms(std::clock_t from, std::clock_t to) {
  return 1000.0 * static_cast<double>(to - from) / CLOCKS_PER_SEC;
}

// An object of members "m0" to "m<members - 1>", each a short text; under "leftOut" of a channel
// file's description when leftOut is set.
std::string Document(long members, bool leftOut) {
  std::string object = "{";
  for (long i = 0; i < members; ++i)
    object += (i ? ", \"m" : "\"m") + std::to_string(i) + "\": \"value\"";
  object += "}";
  if (!leftOut) return object;
  return R"({"name": "N", "channels": ["#a"], "leftOut": )" + object + "}";
}

void Measure(benchmark::State& state, bool leftOut) {
  const long members = state.range(0);
  const std::string small = Document(members, leftOut);
  const std::string large = Document(10 * members, leftOut);
  double smallMs = 0, largeMs = 0;
  for (auto _ : state) {
    const std::clock_t t0 = std::clock();
    qchannel::TJson one = qchannel::ParseJson(small, "small");
    benchmark::DoNotOptimize(&one);
    const std::clock_t t1 = std::clock();
    qchannel::TJson ten = qchannel::ParseJson(large, "large");
    benchmark::DoNotOptimize(&ten);
    const std::clock_t t2 = std::clock();
    smallMs += Ms(t0, t1);
    largeMs += Ms(t1, t2);
    state.SetIterationTime((Ms(t0, t2)) / 1000.0);
  }
  bench::PutRatio(state, "small_ms", smallMs, "large_ms", largeMs);
}

void BM_ObjectMembers(benchmark::State& state) {
  Measure(state, false);
}
BENCHMARK(BM_ObjectMembers)
    ->ArgName("members")
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LeftOutMembers(benchmark::State& state) {
  Measure(state, true);
}
BENCHMARK(BM_LeftOutMembers)
    ->ArgName("members")
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
