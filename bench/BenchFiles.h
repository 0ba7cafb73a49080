// What the command-line and save benchmarks share: a folder of files for the run, and channel
// files of many channels to load, check and save.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace bench {

inline double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A folder of files for the run, removed at its end.
class TScratch {
 public:
  TScratch()
      : path_(std::filesystem::temp_directory_path() /
              ("qs-bench-" + std::to_string(std::random_device()()))) {
    std::filesystem::create_directories(path_);
  }
  ~TScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;

  // Writes bytes into the folder's file name (again, for a benchmark that changes it); its path.
  std::string Put(const std::string& name, const std::string& bytes) const {
    const std::string path = (path_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

 private:
  std::filesystem::path path_;
};

// A file as the window writes it: Japanese names and message, every fifth channel not joined
// automatically, the first channel the start channel. Names as an installer's (every third
// Japanese, every seventh long enough to be marked), or each padded to nameBytes bytes.
inline std::string ChannelFile(int channels, int seed = 1, int nameBytes = 0) {
  auto name = [&](int n) {
    std::string text =
        n % 3 ? "#channel" + std::to_string(n) : "#\x93\xFA\x96\x7B" + std::to_string(n);
    if (nameBytes > 0)
      text.resize(std::max(text.size(), static_cast<std::size_t>(nameBytes)), 'x');
    else if (n % 7 == 0)
      text += std::string(50, 'x');
    return text;
  };
  std::string text = "[Dest]\r\nName=\x83\x54\x83\x93\x83\x76\x83\x8B " + std::to_string(seed) +
                     "\r\nServer=irc" + std::to_string(seed) +
                     ".example.net\r\nPort=6667\r\nUseUTF8=" + std::to_string(seed % 2) +
                     "\r\n\r\n[Channels]\r\nCount=" + std::to_string(channels) + "\r\n";
  for (int n = 1; n <= channels; ++n)
    text += "Name." + std::to_string(n) + "=" + name(n) + "\r\nAutoConnect." + std::to_string(n) +
            "=" + (n % 5 ? "1" : "0") + "\r\n";
  text +=
      "\r\n[Start]\r\nChannel=" + name(1) + "\r\nMessage=\x82\xE6\x82\xA4\x82\xB1\x82\xBB\r\n\r\n";
  return text;
}

}  // namespace bench
