// Speed and memory of the INI engine on big documents, each against a floor measured in the same
// iteration: one read of the whole file into one buffer and a vector of line views.
//
// Counters: floor_ms and engine_ms are the mean times of the two, ratio is engine / floor;
// heap_MB is the heap that the loaded document holds (floor_heap_MB that of the floor), file_MB
// the file's size; ns_per_read the mean cost of one read, the building of the key index
// included.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/Ratio.h"
#include "ini/BigIni.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::size_t HeapInUse() {
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Resident memory in bytes: "VmRSS" now or "VmHWM", the peak since the last ResetPeak.
std::size_t Resident(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  std::size_t kb = 0;
  while (status && std::fgets(line, sizeof line, status))
    if (std::strncmp(line, field, std::strlen(field)) == 0)
      kb = std::strtoull(line + std::strlen(field) + 1, nullptr, 10);
  if (status) std::fclose(status);
  return kb * 1024;
}

// Starts a new peak of resident memory; the memory resident now.
std::size_t ResetPeak() {
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
  return Resident("VmRSS");
}

// How far resident memory rose above before since ResetPeak.
std::size_t PeakSince(std::size_t before) {
  const std::size_t peak = Resident("VmHWM");
  return peak > before ? peak - before : 0;
}

std::string BenchFolder() {
  const auto dir = std::filesystem::temp_directory_path() / "ini-bench";
  std::filesystem::create_directories(dir);
  return dir.string();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) std::abort();
  std::fclose(out);
}

// A general document of about targetBytes: sections of 100 keys with values of mixed length.
const std::string& BigDocument(std::size_t targetBytes) {
  static std::string path;
  if (!path.empty()) return path;
  path = BenchFolder() + "/big.ini";
  std::string bytes;
  bytes.reserve(targetBytes + 4096);
  for (int s = 0; bytes.size() < targetBytes; ++s) {
    bytes += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 100; ++k)
      bytes += "Key" + std::to_string(k) + "=value " + std::to_string(s * 100 + k) +
               std::string(static_cast<std::size_t>(k % 40), 'v') + "\r\n";
    bytes += "\r\n";
  }
  WriteFile(path, bytes);
  return path;
}

// The channel settings file with n channels.
std::string ChannelFile(int n) {
  const std::string path = BenchFolder() + "/channels" + std::to_string(n) + ".qchannel";
  if (std::filesystem::exists(path)) return path;
  std::string bytes =
      "[Dest]\r\nName=Bench\r\nServer=irc.example.net\r\nPort=6667\r\nUseUTF8=1\r\n\r\n";
  bytes += "[Channels]\r\nCount=" + std::to_string(n) + "\r\n";
  for (int i = 1; i <= n; ++i)
    bytes += "Name." + std::to_string(i) + "=#channel" + std::to_string(i) + "\r\nAutoConnect." +
             std::to_string(i) + "=" + std::to_string(i % 2) + "\r\n";
  bytes += "\r\n[Start]\r\nChannel=#channel1\r\nMessage=hello\r\n\r\n";
  WriteFile(path, bytes);
  return path;
}

// The floor: the file read in one call into one buffer, and a view per line.
struct TFloor {
  std::unique_ptr<char[]> bytes;
  std::vector<std::string_view> lines;
};

TFloor FloorLoad(const std::string& path) {
  TFloor floor;
  const int fd = ::open(path.c_str(), O_RDONLY);
  struct stat info {};
  ::fstat(fd, &info);
  const auto size = static_cast<std::size_t>(info.st_size);
  floor.bytes = std::make_unique_for_overwrite<char[]>(size);
  if (::read(fd, floor.bytes.get(), size) != static_cast<ssize_t>(size)) std::abort();
  ::close(fd);
  const char* p = floor.bytes.get();
  const char* end = p + size;
  while (p < end) {
    const char* lf =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* stop = lf ? lf : end;
    floor.lines.emplace_back(p, static_cast<std::size_t>(stop - p));
    p = stop + 1;
  }
  return floor;
}

// Writing the same bytes the write-back writes: one call, synced.
void FloorWrite(const std::string& path, const TFloor& floor, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (::write(fd, floor.bytes.get(), size) != static_cast<ssize_t>(size)) std::abort();
  ::fsync(fd);
  ::close(fd);
}

std::size_t FileSize(const std::string& path) {
  return static_cast<std::size_t>(std::filesystem::file_size(path));
}

void Report(benchmark::State& state, double floorMs, double engineMs, std::size_t heap,
            std::size_t fileSize) {
  bench::PutRatio(state, "floor_ms", floorMs, "engine_ms", engineMs);
  state.counters["heap_MB"] = static_cast<double>(heap) / 1e6;
  state.counters["file_MB"] = static_cast<double>(fileSize) / 1e6;
}

void BM_Load50MB(benchmark::State& state) {
  const std::string& path = BigDocument(50u << 20);
  double floorMs = 0, engineMs = 0;
  std::size_t heap = 0, floorHeap = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    {
      const std::size_t before = HeapInUse();
      TFloor floor = FloorLoad(path);
      floorHeap = HeapInUse() - before;
      benchmark::DoNotOptimize(floor.lines.data());
    }
    auto t1 = Clock::now();
    {
      const std::size_t before = HeapInUse();
      ini::TBigIniFile file(path);
      // A look-up first, so the heap holds the section index that every reader needs.
      benchmark::DoNotOptimize(file.ReadString("s0", "k", ""));
      heap = HeapInUse() - before;
      benchmark::DoNotOptimize(file.Sections.Count());
      file.Modified = false;
    }
    auto t2 = Clock::now();
    floorMs += Ms(t1 - t0);
    engineMs += Ms(t2 - t1);
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  Report(state, floorMs, engineMs, heap, FileSize(path));
  state.counters["floor_heap_MB"] = static_cast<double>(floorHeap) / 1e6;
}
BENCHMARK(BM_Load50MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadAndWriteBack50MB(benchmark::State& state) {
  const std::string& path = BigDocument(50u << 20);
  const std::string floorOut = BenchFolder() + "/floor-out.ini";
  const std::string engineOut = BenchFolder() + "/engine-out.ini";
  std::filesystem::copy_file(path, engineOut, std::filesystem::copy_options::overwrite_existing);
  double floorMs = 0, engineMs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    {
      TFloor floor = FloorLoad(path);
      FloorWrite(floorOut, floor, FileSize(path));
    }
    auto t1 = Clock::now();
    {
      ini::TBigIniFile file(engineOut);
      file.Modified = true;
      file.Commit();
    }
    auto t2 = Clock::now();
    floorMs += Ms(t1 - t0);
    engineMs += Ms(t2 - t1);
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  Report(state, floorMs, engineMs, 0, FileSize(path));
}
BENCHMARK(BM_LoadAndWriteBack50MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The window's load: every channel's name and check mark from one section.
void BM_LoadAndReadChannels(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = ChannelFile(n);
  std::vector<std::string> nameKeys, autoKeys;
  for (int i = 1; i <= n; ++i) {
    nameKeys.push_back("Name." + std::to_string(i));
    autoKeys.push_back("AutoConnect." + std::to_string(i));
  }
  double floorMs = 0, engineMs = 0, readMs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    {
      TFloor floor = FloorLoad(path);
      benchmark::DoNotOptimize(floor.lines.data());
    }
    auto t1 = Clock::now();
    Clock::time_point loaded, readDone;
    {
      ini::TBigIniFile file(path);
      loaded = Clock::now();
      const int count = file.ReadInteger("Channels", "Count", 0);
      for (int i = 0; i < count; ++i) {
        benchmark::DoNotOptimize(
            file.ReadString("Channels", nameKeys[static_cast<std::size_t>(i)], ""));
        benchmark::DoNotOptimize(
            file.ReadBool("Channels", autoKeys[static_cast<std::size_t>(i)], true));
      }
      readDone = Clock::now();
    }
    auto t2 = Clock::now();
    floorMs += Ms(t1 - t0);
    engineMs += Ms(t2 - t1);
    readMs += Ms(readDone - loaded);
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  Report(state, floorMs, engineMs, 0, FileSize(path));
  state.counters["ns_per_read"] =
      readMs * 1e6 / (2.0 * n * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LoadAndReadChannels)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000);

// Hostile files: the load must stay near the floor in time and near the file's size in memory.
void BM_HostileLoad(benchmark::State& state) {
  // Each stays within the load's 64 MiB bound, past which a file is refused before it is read.
  static const char* const kNames[] = {"one 60 MB line",
                                       "ten million empty lines",
                                       "20 MB of byte 26",
                                       "20000 duplicate sections",
                                       "a lead byte before every line end",
                                       "five million sections of a header each"};
  const auto which = static_cast<std::size_t>(state.range(0));
  const std::string path = BenchFolder() + "/hostile" + std::to_string(which) + ".ini";
  if (!std::filesystem::exists(path)) {
    std::string bytes;
    switch (which) {
      case 0:
        bytes = "[S]\r\nk=" + std::string(60u << 20, 'x');
        break;
      case 1:
        bytes = std::string(10000000, '\n');
        break;
      case 2:
        bytes = std::string(20u << 20, '\x1a');
        break;
      case 3:
        for (int i = 0; i < 20000; ++i) bytes += "[S]\r\nk=" + std::to_string(i) + "\r\n";
        break;
      case 4:
        for (int i = 0; i < 1000000; ++i) bytes += "[\x83]\r\n\x83=\x83\r\n";
        break;
      default:
        bytes.reserve(60u << 20);
        for (int i = 0; i < 5000000; ++i) bytes += "[s" + std::to_string(i) + "]\r\n";
        break;
    }
    WriteFile(path, bytes);
  }
  state.SetLabel(kNames[which]);
  double floorMs = 0, engineMs = 0;
  std::size_t heap = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    {
      TFloor floor = FloorLoad(path);
      benchmark::DoNotOptimize(floor.lines.data());
    }
    auto t1 = Clock::now();
    {
      const std::size_t before = HeapInUse();
      ini::TBigIniFile file(path);
      // A look-up first, so the heap holds the section index that every reader needs.
      benchmark::DoNotOptimize(file.ReadString("s0", "k", ""));
      heap = HeapInUse() - before;
      benchmark::DoNotOptimize(file.Sections.Count());
    }
    auto t2 = Clock::now();
    floorMs += Ms(t1 - t0);
    engineMs += Ms(t2 - t1);
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  Report(state, floorMs, engineMs, heap, FileSize(path));
  state.counters["heap_per_file_byte"] =
      static_cast<double>(heap) / static_cast<double>(FileSize(path));
}
BENCHMARK(BM_HostileLoad)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->DenseRange(0, 5);

// The first look-up of a 100 MB key, against an ASCII key of the same length: its time and the
// heap it takes beyond the loaded document.
void BM_LongKeyLookUp(benchmark::State& state) {
  const bool ascii = state.range(0) == 0;
  const std::string path = BenchFolder() + (ascii ? "/long-ascii.ini" : "/long-sjis.ini");
  // "あ" is 82 A0; the ASCII key has as many bytes.
  static std::string keys[2];
  std::string& key = keys[ascii ? 0 : 1];
  if (key.empty()) {
    key = ascii ? std::string(100u << 20, 'a') : std::string();
    if (!ascii) {
      key.reserve(100u << 20);
      while (key.size() < (100u << 20)) key += "\x82\xA0";
    }
    WriteFile(path, "[S]\r\nk=1\r\n" + key + "=v\r\n");
  }
  state.SetLabel(ascii ? "ASCII key" : "key of Japanese characters");
  double ms = 0;
  std::size_t heap = 0;
  for (auto _ : state) {
    ini::TBigIniFile file(path);
    const std::size_t before = ResetPeak();
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(file.ReadString("S", key, ""));
    const auto t1 = Clock::now();
    heap = std::max(heap, PeakSince(before));
    ms += Ms(t1 - t0);
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["lookup_ms"] = ms / n;
  state.counters["lookup_heap_MB"] = static_cast<double>(heap) / 1e6;
  static double asciiMs = 0, asciiHeap = 0;
  if (ascii) {
    asciiMs = ms / n;
    asciiHeap = static_cast<double>(heap);
  } else if (asciiMs > 0) {
    state.counters["time_to_ascii"] = ms / n / asciiMs;
    state.counters["heap_to_ascii"] = static_cast<double>(heap) / std::max(asciiHeap, 1e6);
  }
}
BENCHMARK(BM_LongKeyLookUp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Arg(0)
    ->Arg(1);

// Keys that all fall on one slot of the key index as it was before the index was seeded: each
// key is 16 ASCII bytes, and the old hash of such a key ends in Mix(Mix(Mix(c ^ w1) ^ w2)), with
// Mix(h) = y ^ (y >> 33), y = h * kMul. Mix can be undone, so for a wanted final state the second
// word follows from the first; the first words are tried until the second is made of the bytes
// 60..7F only (lower-case letters and `{|}~ DEL, which no folding changes).
namespace oldhash {

constexpr std::uint64_t kMul = 0xFF51AFD7ED558CCDull;

std::uint64_t Mix(std::uint64_t h) {
  h *= kMul;
  return h ^ (h >> 33);
}

std::uint64_t Unmix(std::uint64_t h) {
  std::uint64_t inverse = kMul;  // Newton's iteration for the inverse modulo 2^64
  for (int i = 0; i < 6; ++i) inverse *= 2 - kMul * inverse;
  return (h ^ (h >> 33)) * inverse;
}

std::uint64_t Word(std::string_view eight) {
  std::uint64_t word = 0;
  for (const char c : eight) word = word << 8 | static_cast<unsigned char>(c);
  return word;
}

// The slot of a 16-byte ASCII key of lower-case bytes in a table of 2^18 slots.
std::uint32_t Slot(std::string_view key) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ 16;
  h = Mix(h ^ Word(key.substr(0, 8)));
  h = Mix(h ^ Word(key.substr(8, 8)));
  h = Mix(h);
  return static_cast<std::uint32_t>(h ^ (h >> 32)) & 0x3FFFF;
}

std::vector<std::string> CollidingKeys(std::size_t count) {
  constexpr std::uint64_t kHigh = 0xE0E0E0E0E0E0E0E0ull;
  constexpr std::uint64_t kWanted = 0x6060606060606060ull;
  // Second-stage states K = h1 ^ w2 whose final slot is 0, by the high bits of their bytes.
  std::vector<std::pair<std::uint32_t, std::uint64_t>> states;
  std::uint64_t random = 0x243F6A8885A308D3ull;
  for (int i = 0; i < (1 << 21); ++i) {
    random = random * 6364136223846793005ull + 1442695040888963407ull;
    std::uint64_t final = random;
    final = (final & ~0x3FFFFull) | ((final >> 32) & 0x3FFFF);
    const std::uint64_t k = Unmix(Unmix(final));
    const std::uint64_t high = k & kHigh;
    std::uint32_t pattern = 0;
    for (int b = 0; b < 8; ++b) pattern = pattern << 3 | ((high >> (8 * b + 5)) & 7);
    states.emplace_back(pattern, k);
  }
  std::sort(states.begin(), states.end());
  std::vector<std::string> keys;
  std::string first = "k0000000";
  for (std::uint64_t n = 0; keys.size() < count; ++n) {
    std::uint64_t rest = n;
    for (int i = 7; i >= 1; --i, rest /= 26)
      first[static_cast<std::size_t>(i)] = char('a' + rest % 26);
    const std::uint64_t h1 = Mix((0x9E3779B97F4A7C15ull ^ 16) ^ Word(first));
    const std::uint64_t high = (h1 & kHigh) ^ kWanted;
    std::uint32_t pattern = 0;
    for (int b = 0; b < 8; ++b) pattern = pattern << 3 | ((high >> (8 * b + 5)) & 7);
    const auto it =
        std::lower_bound(states.begin(), states.end(), std::make_pair(pattern, std::uint64_t{0}));
    if (it == states.end() || it->first != pattern) continue;
    const std::uint64_t w2 = h1 ^ it->second;
    std::string key = first;
    for (int b = 7; b >= 0; --b) key += static_cast<char>((w2 >> (8 * b)) & 0xFF);
    if (Slot(key) != 0) std::abort();
    keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace oldhash

// A section of 200,000 keys, read back one by one as the window reads its channels: keys that
// all shared one slot of the unseeded index against ordinary keys of the same shape.
void BM_CollidingKeys(benchmark::State& state) {
  constexpr std::size_t kCount = 200000;
  const bool colliding = state.range(0) == 1;
  const std::string path =
      BenchFolder() + (colliding ? "/colliding-keys.ini" : "/ordinary-keys.ini");
  static std::vector<std::string> keys[2];
  std::vector<std::string>& mine = keys[colliding ? 1 : 0];
  if (mine.empty()) {
    if (colliding) {
      mine = oldhash::CollidingKeys(kCount);
    } else {
      for (std::size_t i = 0; i < kCount; ++i) {
        char key[17];
        std::snprintf(key, sizeof key, "k%07zu`abcdefg", i);
        mine.emplace_back(key);
      }
    }
    std::string bytes = "[S]\r\n";
    for (const std::string& key : mine) bytes += key + "=1\r\n";
    WriteFile(path, bytes);
  }
  state.SetLabel(colliding ? "colliding keys" : "ordinary keys");
  double engineMs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      ini::TBigIniFile file(path);
      for (const std::string& key : mine) benchmark::DoNotOptimize(file.ReadString("S", key, ""));
    }
    const auto t1 = Clock::now();
    engineMs += Ms(t1 - t0);
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["engine_ms"] = engineMs / static_cast<double>(state.iterations());
  static double ordinaryMs = 0;
  if (!colliding) ordinaryMs = engineMs / static_cast<double>(state.iterations());
  if (colliding && ordinaryMs > 0)
    state.counters["ratio_to_ordinary"] =
        engineMs / static_cast<double>(state.iterations()) / ordinaryMs;
}
BENCHMARK(BM_CollidingKeys)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Arg(0)
    ->Arg(1);

// 100,000 names beyond ASCII that share their first 64 bytes ("あ" 32 times, then a number), as
// keys of one section or as sections of one key each, loaded and read back one by one: against
// names of the same bytes that differ from their start (the number first). The index used to
// hash only the first 64 bytes of such names, which sent them all to one slot.
void BM_SharedStartNames(benchmark::State& state) {
  constexpr int kCount = 100000;
  const bool sections = state.range(0) == 1;
  const bool shared = state.range(1) == 1;
  const std::string kana = [] {
    std::string s;
    for (int i = 0; i < 32; ++i) s += "\x82\xA0";
    return s;
  }();
  std::vector<std::string> names;
  names.reserve(kCount);
  for (int n = 0; n < kCount; ++n)
    names.push_back(shared ? kana + std::to_string(n) : std::to_string(n) + kana);
  const std::string path = BenchFolder() + "/shared-start-" + (sections ? "sections" : "keys") +
                           (shared ? "" : "-ordinary") + ".ini";
  if (!std::filesystem::exists(path)) {
    std::string bytes = sections ? "" : "[Channels]\r\n";
    for (const std::string& name : names)
      bytes += sections ? "[" + name + "]\r\nk=1\r\n" : name + "=1\r\n";
    WriteFile(path, bytes);
  }
  state.SetLabel(std::string(sections ? "sections" : "keys") +
                 (shared ? " sharing 64 bytes" : ", ordinary"));
  double engineMs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      ini::TBigIniFile file(path);
      for (const std::string& name : names)
        benchmark::DoNotOptimize(sections ? file.ReadString(name, "k", "")
                                          : file.ReadString("Channels", name, ""));
    }
    const auto t1 = Clock::now();
    engineMs += Ms(t1 - t0);
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double mean = engineMs / static_cast<double>(state.iterations());
  state.counters["engine_ms"] = mean;
  static double ordinaryMs[2] = {0, 0};
  if (!shared) ordinaryMs[sections ? 1 : 0] = mean;
  if (shared && ordinaryMs[sections ? 1 : 0] > 0)
    state.counters["ratio_to_ordinary"] = mean / ordinaryMs[sections ? 1 : 0];
}
BENCHMARK(BM_SharedStartNames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1});

}  // namespace

int main(int argc, char** argv) {
  // A program loads a document into memory it has never touched; without this the allocator
  // would hand the floor and the engine pages that earlier iterations already touched.
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
