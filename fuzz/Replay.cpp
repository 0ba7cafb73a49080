// Runs a fuzz target's entry point over its seed files without libFuzzer, so that the ordinary
// test runs, with and without sanitizers, exercise every seed as a regression test. Each argument
// is a seed file or a folder of seed files; the seeds run in name order, each named before it
// runs, so a crash shows which one did it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  namespace stdfs = std::filesystem;
  std::vector<stdfs::path> seeds;
  for (int i = 1; i < argc; ++i) {
    const stdfs::path path(argv[i]);
    if (stdfs::is_directory(path)) {
      for (const auto& entry : stdfs::directory_iterator(path))
        if (entry.is_regular_file()) seeds.push_back(entry.path());
    } else {
      seeds.push_back(path);
    }
  }
  std::sort(seeds.begin(), seeds.end());
  // A corpus that went missing must not pass as a corpus without faults.
  if (seeds.empty()) {
    std::fprintf(stderr, "no seed files found\n");
    return 1;
  }
  for (const stdfs::path& seed : seeds) {
    std::ifstream in(seed, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", seed.string().c_str());
      return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::printf("%s (%zu bytes)\n", seed.string().c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("%zu seeds ran\n", seeds.size());
  return 0;
}
