// The JSON documents qchannel new reads, as another program may make them: one object of very many
// members, at the top or under the ignored "leftOut". Each iteration parses a document of n
// members and one of 10 n members; the cost must grow in proportion to the members.
//
// Counters: small_ms and large_ms are the mean times of the two, ratio is large / small (10 for
// a parse in linear time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "cli/JsonForm.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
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
    const auto t0 = Clock::now();
    qchannel::TJson one = qchannel::ParseJson(small, "small");
    benchmark::DoNotOptimize(&one);
    const auto t1 = Clock::now();
    qchannel::TJson ten = qchannel::ParseJson(large, "large");
    benchmark::DoNotOptimize(&ten);
    const auto t2 = Clock::now();
    smallMs += Ms(t1 - t0);
    largeMs += Ms(t2 - t1);
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["small_ms"] = smallMs / n;
  state.counters["large_ms"] = largeMs / n;
  state.counters["ratio"] = largeMs / smallMs;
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
