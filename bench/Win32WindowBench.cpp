// The Windows window's load and save of a file with many channels, against the engine alone doing
// the same reads and writes in the same run: the figures of BM_WindowLoadAndSave for the Linux
// window, printed as one line per size. Google Benchmark is not built for Windows here, so the
// rounds are counted by hand.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/WindowBenchFiles.h"
#include "rtl/HookOverride.h"
#include "win32/Dialogs.h"
#include "win32/ProfileWindow.h"
#include "win32/WinText.h"

namespace {

using bench::ChannelFileBytes;
using bench::EngineLoadAndSave;
using bench::Ms;

}  // namespace

int main() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("win32_window_bench_" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  bool failed = false;
  const rtl::THookOverride<win32::ErrorBoxHook> errorBox(
      win32::SetErrorBoxHook, [&failed](const std::wstring&, const std::wstring& text) {
        std::fprintf(stderr, "error: %s\n", win32::Utf8(text).c_str());
        failed = true;
      });
  const rtl::THookOverride<win32::MessageHook> message(
      win32::SetMessageHook, [](const std::wstring&, const std::wstring&) {});
  std::wstring answer;
  const rtl::THookOverride<win32::TFileDialog::Hook> dialog(
      win32::TFileDialog::SetHook,
      [&answer](win32::TFileDialog&) -> std::optional<std::wstring> { return answer; });

  win32::TProfileWindow window({});
  constexpr int kRounds = 5;
  for (const int channels : {1000, 10000, 100000}) {
    const std::filesystem::path source =
        folder / ("source" + std::to_string(channels) + ".qchannel");
    std::ofstream(source, std::ios::binary) << ChannelFileBytes(channels);
    double windowMs = 0, engineMs = 0, loadMs = 0;
    for (int round = 1; round <= kRounds; ++round) {
      const std::string suffix =
          std::to_string(channels) + "_" + std::to_string(round) + ".qchannel";
      const auto start = std::chrono::steady_clock::now();
      answer = source.wstring();
      SendMessageW(window.Control("Button4"), BM_CLICK, 0, 0);
      const auto loaded = std::chrono::steady_clock::now();
      loadMs += Ms(loaded - start);
      answer = (folder / ("window" + suffix)).wstring();
      SendMessageW(window.Control("Button3"), BM_CLICK, 0, 0);
      const auto middle = std::chrono::steady_clock::now();
      EngineLoadAndSave(source.string(), (folder / ("engine" + suffix)).string());
      const auto end = std::chrono::steady_clock::now();
      windowMs += Ms(middle - start);
      engineMs += Ms(end - middle);
    }
    std::printf(
        "BM_Win32WindowLoadAndSave/%d window_ms=%.1f (load %.1f) engine_ms=%.1f ratio=%.2f\n",
        channels, windowMs / kRounds, loadMs / kRounds, engineMs / kRounds, windowMs / engineMs);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return failed ? 1 : 0;
}
