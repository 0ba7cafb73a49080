// How each benchmark that measures its work against a baseline in the same iterations reports:
// the mean of each, in milliseconds, and the ratio, which is the figure that counts.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

inline void PutRatio(benchmark::State& state, const std::string& baselineName, double baselineMs,
                     const std::string& workName, double workMs) {
  const double n = static_cast<double>(state.iterations());
  state.counters[baselineName] = baselineMs / n;
  state.counters[workName] = workMs / n;
  state.counters["ratio"] = workMs / baselineMs;
}

}  // namespace bench
