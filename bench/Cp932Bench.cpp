// Speed of the code page 932 codec against the C library's iconv, which the codec used before it
// had tables of its own, on three texts of 50 MB each: channel-file text (Japanese names, kana,
// ASCII keys), Japanese prose with no ASCII but the line ends, and ASCII channel-file text.
//
// Both convert the text in pieces of about 64 KiB, cut after line ends, each into a string of
// its own sized beforehand: the size of a channel file with some hundreds of channels. Pieces
// keep the measure on the conversion: the allocator hands both the same memory again, where one
// conversion of the whole text into fresh memory times mostly the system's first touch of
// 100 MB, which on some virtual machines costs more than either conversion. The "whole" line
// shows that case. The iconv baseline keeps one converter for all pieces, its fastest use.
//
// Counters: iconv_ms and codec_ms are the medians over the iterations of the processor time of
// one pass over the whole text; ratio is codec_ms / iconv_ms (below 1 means the codec is faster);
// text_MB the size of the code page 932 text. copy_ms is the floor of memory speed: each piece
// read once and its output string made at its final size, which any converter that reads its
// input once and writes its output once must spend (for encoding, the input is the UTF-16 text,
// twice the bytes); copy_ratio is codec_ms / copy_ms. BM_NameKey times rtl::NameKey of a 64-byte
// name of two-byte characters: key_ns per key, and iconv_ns for iconv decoding the same name, for
// scale.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Cp932.h"

namespace {

// The thread's own processor time: the machines that run this are shared, and time spent
// waiting for a processor belongs to neither side.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec));
  }
};

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

enum TextKind { kMixed, kJapanese, kAscii };

const std::u16string& Lines(TextKind kind) {
  static const std::u16string lines[] = {
      u"Name.1234=#日本語チャンネル・ソース表示ﾃｽﾄ①Ⅰ\r\nAutoConnect.1234=1\r\n"
      u"Message=こんにちは、皆さん！ＩＲＣへようこそ。\r\n",
      u"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめ"
      u"した所でニャーニャー泣いていた事だけは記憶している。\r\n",
      u"Name.1234=#quorvel-users\r\nAutoConnect.1234=1\r\nServer=irc.example.net:6667\r\n"
      u"Message=Welcome to the channel, everyone!\r\n",
  };
  return lines[kind];
}

const std::string& Cp932Text(TextKind kind) {
  static std::string texts[3];
  std::string& all = texts[kind];
  if (all.empty()) {
    const std::string bytes = *rtl::EncodeCp932(Lines(kind));
    all.reserve((50u << 20) + bytes.size());
    while (all.size() < (50u << 20)) all += bytes;
  }
  return all;
}

// The text cut after line ends into pieces of at most size bytes; size 0 is the whole text.
std::vector<std::string_view> Pieces(TextKind kind, std::size_t size) {
  const std::string_view text = Cp932Text(kind);
  if (size == 0) return {text};
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.size(), at + size);
    if (end < text.size()) end = text.rfind('\n', end - 1) + 1;
    pieces.push_back(text.substr(at, end - at));
    at = end;
  }
  return pieces;
}

std::vector<std::u16string> Utf16Pieces(const std::vector<std::string_view>& pieces) {
  std::vector<std::u16string> texts;
  for (std::string_view piece : pieces) texts.push_back(*rtl::DecodeCp932(piece));
  return texts;
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) std::abort();
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // The whole of input into a buffer of capacity bytes; returns the bytes written.
  std::size_t Convert(const void* input, std::size_t size, void* output, std::size_t capacity) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = static_cast<char*>(const_cast<void*>(input));
    char* out = static_cast<char*>(output);
    std::size_t outLeft = capacity;
    if (iconv(cd_, &in, &size, &out, &outLeft) == static_cast<std::size_t>(-1)) std::abort();
    return capacity - outLeft;
  }

 private:
  iconv_t cd_;
};

// Every byte of the n at p read once: the bits of all its words together.
std::uint64_t ReadAll(const void* p, std::size_t n) {
  const auto* bytes = static_cast<const unsigned char*>(p);
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; n - i >= 8; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    any |= word;
  }
  for (; i < n; ++i) any |= bytes[i];
  return any;
}

// The memory floor of one pass: each input piece read once, and its output string, made at its
// final size (in units of Out), written once.
template <typename Out, typename Input>
double CopyFloorMs(const std::vector<Input>& inputs, const std::vector<std::size_t>& sizes) {
  const auto t0 = Clock::now();
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::basic_string<Out> out(sizes[i], Out{});
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(
        ReadAll(inputs[i].data(), inputs[i].size() * sizeof(typename Input::value_type)));
  }
  return Ms(Clock::now() - t0);
}

void Report(benchmark::State& state, TextKind kind, const std::vector<double>& iconvMs,
            const std::vector<double>& codecMs, const std::vector<double>& copyMs) {
  state.counters["iconv_ms"] = Median(iconvMs);
  state.counters["codec_ms"] = Median(codecMs);
  state.counters["ratio"] = Median(codecMs) / Median(iconvMs);
  state.counters["copy_ms"] = Median(copyMs);
  state.counters["copy_ratio"] = Median(codecMs) / Median(copyMs);
  state.counters["text_MB"] = static_cast<double>(Cp932Text(kind).size()) / 1e6;
}

void BM_Decode(benchmark::State& state) {
  const auto kind = static_cast<TextKind>(state.range(0));
  const std::vector<std::string_view> pieces = Pieces(kind, state.range(1));
  const std::vector<std::u16string> expected = Utf16Pieces(pieces);
  Iconv decoder("UTF-16LE", "CP932");
  std::vector<std::size_t> sizes;
  for (const std::u16string& text : expected) sizes.push_back(text.size());
  std::vector<double> iconvMs, codecMs, copyMs;
  for (auto _ : state) {
    copyMs.push_back(CopyFloorMs<char16_t>(pieces, sizes));
    const auto t0 = Clock::now();
    for (std::string_view piece : pieces) {
      std::u16string text(piece.size(), u'\0');
      const std::size_t written =
          decoder.Convert(piece.data(), piece.size(), text.data(), text.size() * sizeof(char16_t));
      text.resize(written / sizeof(char16_t));
      benchmark::DoNotOptimize(text.data());
    }
    const auto t1 = Clock::now();
    std::size_t units = 0;
    for (std::string_view piece : pieces) {
      const std::optional<std::u16string> text = rtl::DecodeCp932(piece);
      units += text->size();
      benchmark::DoNotOptimize(text->data());
    }
    const auto t2 = Clock::now();
    std::size_t expectedUnits = 0;
    for (const std::u16string& text : expected) expectedUnits += text.size();
    if (units != expectedUnits) std::abort();
    iconvMs.push_back(Ms(t1 - t0));
    codecMs.push_back(Ms(t2 - t1));
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  // The speed is worth nothing if the text differs.
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (rtl::DecodeCp932(pieces[i]) != expected[i]) std::abort();
  Report(state, kind, iconvMs, codecMs, copyMs);
}

void BM_Encode(benchmark::State& state) {
  const auto kind = static_cast<TextKind>(state.range(0));
  const std::vector<std::string_view> pieces = Pieces(kind, state.range(1));
  const std::vector<std::u16string> texts = Utf16Pieces(pieces);
  Iconv encoder("CP932", "UTF-16LE");
  std::vector<std::size_t> sizes;
  for (std::string_view piece : pieces) sizes.push_back(piece.size());
  std::vector<double> iconvMs, codecMs, copyMs;
  for (auto _ : state) {
    copyMs.push_back(CopyFloorMs<char>(texts, sizes));
    const auto t0 = Clock::now();
    for (const std::u16string& text : texts) {
      std::string bytes(text.size() * 2, '\0');
      bytes.resize(
          encoder.Convert(text.data(), text.size() * sizeof(char16_t), bytes.data(), bytes.size()));
      benchmark::DoNotOptimize(bytes.data());
    }
    const auto t1 = Clock::now();
    std::size_t size = 0;
    for (const std::u16string& text : texts) {
      const std::optional<std::string> bytes = rtl::EncodeCp932(text);
      size += bytes->size();
      benchmark::DoNotOptimize(bytes->data());
    }
    const auto t2 = Clock::now();
    if (size != Cp932Text(kind).size()) std::abort();
    iconvMs.push_back(Ms(t1 - t0));
    codecMs.push_back(Ms(t2 - t1));
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (rtl::EncodeCp932(texts[i]) != pieces[i]) std::abort();
  Report(state, kind, iconvMs, codecMs, copyMs);
}

void TextArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"text", "piece"});
  for (const TextKind kind : {kMixed, kJapanese, kAscii}) b->Args({kind, 64 << 10});
  b->Args({kMixed, 0});
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
}
BENCHMARK(BM_Decode)->Apply(TextArgs);
BENCHMARK(BM_Encode)->Apply(TextArgs);

void BM_NameKey(benchmark::State& state) {
  const std::string name =
      *rtl::EncodeCp932(u"＃日本語チャンネル・ソース表示テストＩＲＣ会議室ですようこそ皆様");
  if (name.size() != 64) std::abort();
  constexpr int kCalls = 100000;
  Iconv decoder("UTF-16LE", "CP932");
  std::vector<double> iconvNs, keyNs;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int k = 0; k < kCalls; ++k) {
      std::u16string text(name.size(), u'\0');
      text.resize(decoder.Convert(name.data(), name.size(), text.data(), 2 * text.size()) / 2);
      benchmark::DoNotOptimize(text.data());
    }
    const auto t1 = Clock::now();
    for (int k = 0; k < kCalls; ++k) {
      const std::string key = rtl::NameKey(name);
      benchmark::DoNotOptimize(key.data());
    }
    const auto t2 = Clock::now();
    iconvNs.push_back(Ms(t1 - t0) * 1e6 / kCalls);
    keyNs.push_back(Ms(t2 - t1) * 1e6 / kCalls);
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["iconv_ns"] = Median(iconvNs);
  state.counters["key_ns"] = Median(keyNs);
}
BENCHMARK(BM_NameKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
