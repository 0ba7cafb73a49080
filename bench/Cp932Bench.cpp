// Speed of the code page 932 codec against the C library's iconv, which the codec used before it
// had tables of its own, on 50 MB of channel-file text (Japanese names, kana, ASCII keys).
//
// Counters: iconv_ms and codec_ms are the mean times of one conversion of the whole text, ratio
// is codec / iconv (below 1 means the codec is faster); text_MB the size of the code page 932
// text. The iconv baseline converts the whole text in one call into a buffer sized beforehand,
// which is the fastest use of iconv; the codec's earlier path also checked every encoded run by
// decoding it again, so it was slower than this baseline.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "rtl/Cp932.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

const std::string& Cp932Text() {
  static const std::string text = [] {
    const std::u16string line =
        u"Name.1234=#日本語チャンネル・ソース表示ﾃｽﾄ①Ⅰ\r\nAutoConnect.1234=1\r\n"
        u"Message=こんにちは、皆さん！ＩＲＣへようこそ。\r\n";
    const std::string bytes = *rtl::EncodeCp932(line);
    std::string all;
    all.reserve((50u << 20) + bytes.size());
    while (all.size() < (50u << 20)) all += bytes;
    return all;
  }();
  return text;
}

const std::u16string& Utf16Text() {
  static const std::u16string text = *rtl::DecodeCp932(Cp932Text());
  return text;
}

// The whole of input through the converter to, from into a buffer of capacity bytes.
std::size_t IconvAll(const char* to, const char* from, const char* input, std::size_t size,
                     char* output, std::size_t capacity) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) std::abort();
  char* in = const_cast<char*>(input);
  char* out = output;
  std::size_t outLeft = capacity;
  if (iconv(cd, &in, &size, &out, &outLeft) == static_cast<std::size_t>(-1)) std::abort();
  iconv_close(cd);
  return capacity - outLeft;
}

void Report(benchmark::State& state, double iconvMs, double codecMs) {
  const double n = static_cast<double>(state.iterations());
  state.counters["iconv_ms"] = iconvMs / n;
  state.counters["codec_ms"] = codecMs / n;
  state.counters["ratio"] = codecMs / iconvMs;
  state.counters["text_MB"] = static_cast<double>(Cp932Text().size()) / 1e6;
}

void BM_Decode50MB(benchmark::State& state) {
  const std::string& bytes = Cp932Text();
  double iconvMs = 0, codecMs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      std::u16string text(bytes.size(), u'\0');
      const std::size_t written =
          IconvAll("UTF-16LE", "CP932", bytes.data(), bytes.size(),
                   reinterpret_cast<char*>(text.data()), text.size() * sizeof(char16_t));
      text.resize(written / sizeof(char16_t));
      benchmark::DoNotOptimize(text.data());
    }
    const auto t1 = Clock::now();
    const std::optional<std::u16string> text = rtl::DecodeCp932(bytes);
    const auto t2 = Clock::now();
    if (!text || *text != Utf16Text()) std::abort();
    iconvMs += Ms(t1 - t0);
    codecMs += Ms(t2 - t1);
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  Report(state, iconvMs, codecMs);
}
BENCHMARK(BM_Decode50MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Encode50MB(benchmark::State& state) {
  const std::u16string& text = Utf16Text();
  double iconvMs = 0, codecMs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      std::string bytes(text.size() * 2, '\0');
      bytes.resize(IconvAll("CP932", "UTF-16LE", reinterpret_cast<const char*>(text.data()),
                            text.size() * sizeof(char16_t), bytes.data(), bytes.size()));
      benchmark::DoNotOptimize(bytes.data());
    }
    const auto t1 = Clock::now();
    const std::optional<std::string> bytes = rtl::EncodeCp932(text);
    const auto t2 = Clock::now();
    if (!bytes || *bytes != Cp932Text()) std::abort();
    iconvMs += Ms(t1 - t0);
    codecMs += Ms(t2 - t1);
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  Report(state, iconvMs, codecMs);
}
BENCHMARK(BM_Encode50MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
