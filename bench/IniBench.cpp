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
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  const double n = static_cast<double>(state.iterations());
  state.counters["floor_ms"] = floorMs / n;
  state.counters["engine_ms"] = engineMs / n;
  state.counters["ratio"] = engineMs / floorMs;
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
  static const char* const kNames[] = {"one 100 MB line", "ten million empty lines",
                                       "20 MB of byte 26", "20000 duplicate sections",
                                       "a lead byte before every line end"};
  const auto which = static_cast<std::size_t>(state.range(0));
  const std::string path = BenchFolder() + "/hostile" + std::to_string(which) + ".ini";
  if (!std::filesystem::exists(path)) {
    std::string bytes;
    switch (which) {
      case 0:
        bytes = "[S]\r\nk=" + std::string(100u << 20, 'x');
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
      default:
        for (int i = 0; i < 1000000; ++i) bytes += "[\x83]\r\n\x83=\x83\r\n";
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
      heap = HeapInUse() - before;
      benchmark::DoNotOptimize(file.Sections.Count());
    }
    auto t2 = Clock::now();
    floorMs += Ms(t1 - t0);
    engineMs += Ms(t2 - t1);
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  Report(state, floorMs, engineMs, heap, FileSize(path));
}
BENCHMARK(BM_HostileLoad)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->DenseRange(0, 4);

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
