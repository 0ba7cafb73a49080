// The byte rules of channel names and of the start message, as the window runs them: every entry
// of a list of 10,000 when the encoding changes or a file is loaded, one message per keystroke.
// Each is measured against a floor in the same iteration: the plain decoding of the same texts
// from code page 932, which showing them in the window costs anyway.
//
// Counters: floor_ms and rules_ms are the mean times of the two, ratio is rules / floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/Ratio.h"
#include "profile/IrcRules.h"
#include "rtl/Cp932.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Names as a Japanese user's list holds them: plain ASCII, Japanese, some half-width katakana
// and circled digits, a few longer than a server keeps.
std::vector<std::string> Names(int n) {
  const std::string kanji[] = {"\x93\xFA", "\x96\x7B", "\x8C\xEA", "\x8E\x47", "\x92\x6B"};
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::string name = "#";
    switch (i % 4) {
      case 0:
        name += "channel" + std::to_string(i);
        break;
      case 1:
        for (int k = 0; k < 6; ++k) name += kanji[static_cast<std::size_t>(i + k) % 5];
        name += std::to_string(i);
        break;
      case 2:
        name += "\xB1\xB2\xB3" + std::to_string(i) + "\x87\x40";  // ｱｲｳ…①
        break;
      default:
        for (int k = 0; k < 30; ++k) name += kanji[static_cast<std::size_t>(k) % 5];
        break;
    }
    names.push_back(std::move(name));
  }
  return names;
}

void Report(benchmark::State& state, double floorMs, double rulesMs) {
  bench::PutRatio(state, "floor_ms", floorMs, "rules_ms", rulesMs);
}

// Marks of every entry after a change of encoding: the window holds the names as text.
void BM_CheckEveryName(benchmark::State& state) {
  const irc::TEncoding encoding = static_cast<irc::TEncoding>(state.range(0));
  const std::vector<std::string> names = Names(static_cast<int>(state.range(1)));
  std::vector<std::u16string> texts;
  for (const std::string& name : names) texts.push_back(rtl::DecodeCp932Lossless(name));
  double floorMs = 0, rulesMs = 0;
  std::size_t warned = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const std::string& name : names) {
      std::u16string text = rtl::DecodeCp932Lossless(name);
      benchmark::DoNotOptimize(text.data());
    }
    const auto t1 = Clock::now();
    warned = 0;
    for (const std::u16string& text : texts)
      warned += irc::CheckChannelName(text, encoding).Warns() ? 1 : 0;
    benchmark::DoNotOptimize(warned);
    const auto t2 = Clock::now();
    floorMs += Ms(t1 - t0);
    rulesMs += Ms(t2 - t1);
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  Report(state, floorMs, rulesMs);
  state.counters["warned"] = static_cast<double>(warned);
}
BENCHMARK(BM_CheckEveryName)
    ->ArgNames({"iso2022jp", "names"})
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One keystroke in the message field: the line of the start message, a long Japanese message.
void BM_StartLineKeystroke(benchmark::State& state) {
  const irc::TEncoding encoding = static_cast<irc::TEncoding>(state.range(0));
  std::string bytes;
  for (int i = 0; i < 250; ++i) bytes += i % 10 ? "\x82\xA0" : "a";  // あ, now and then a letter
  const std::u16string message = rtl::DecodeCp932Lossless(bytes);
  const std::u16string channel = rtl::DecodeCp932Lossless("#\x93\xFA\x96\x7B");
  double floorMs = 0, rulesMs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 100; ++i) {
      std::u16string text = rtl::DecodeCp932Lossless(bytes);
      benchmark::DoNotOptimize(text.data());
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < 100; ++i)
      benchmark::DoNotOptimize(irc::StartLineBytes(channel, message, encoding));
    const auto t2 = Clock::now();
    floorMs += Ms(t1 - t0) / 100;
    rulesMs += Ms(t2 - t1) / 100;
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count() / 100);
  }
  Report(state, floorMs, rulesMs);
}
BENCHMARK(BM_StartLineKeystroke)
    ->ArgName("iso2022jp")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
