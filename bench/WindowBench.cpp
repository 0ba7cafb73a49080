// The window's load and save of a file with many channels, against the engine alone doing the
// same reads and writes in the same run. The ratio shows what the widgets add; the cost per
// channel, at three sizes in one run, shows whether the window stays linear.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <chrono>
#include <optional>
#include <string>

#include "app/Dialogs.h"
#include "app/ErrorBox.h"
#include "app/FProfile.h"
#include "bench/Ratio.h"
#include "bench/WindowBenchFiles.h"
#include "rtl/HookOverride.h"

namespace {

using bench::ChannelFileBytes;
using bench::EngineLoadAndSave;
using bench::Ms;

// Drives a real TProfileForm by clicking its buttons, with hooks answering the file dialog and
// taking the error box, so it runs with no user present. Each benchmark first writes its input
// into a temporary folder, then installs the hooks, then builds the form. Each iteration reads the
// clock three times to split a window part from a baseline part; only the window part becomes the
// iteration time, while the sums of both go to bench::PutRatio. main sets up Qt before any
// benchmark runs.
void BM_WindowLoadAndSave(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  QTemporaryDir folder;
  const QString source = folder.filePath("source.qchannel");
  {
    // The inner scope destroys the QFile, which flushes and closes it before the form opens the
    // same path.
    QFile file(source);
    const std::string bytes = ChannelFileBytes(channels);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
      state.SkipWithError("cannot write the source file");
  }
  const std::string nativeSource = QFile::encodeName(source).toStdString();
  bool failed = false;
  // The hook holds failed by reference, so failed must outlive it; one error in any round marks
  // the whole run after the loop.
  const rtl::THookOverride<app::ErrorBoxHook> errorBox(
      app::SetErrorBoxHook, [&failed](QWidget*, const QString&, const QString&) { failed = true; });
  const rtl::THookOverride<app::MessageHook> message(app::SetMessageHook,
                                                     [](const QString&, const QString&) {});
  // One hook serves both dialogs by returning whatever answer holds at that moment, so answer must
  // be set before each click.
  QString answer;
  const rtl::THookOverride<TFileDialog::Hook> dialog(
      TFileDialog::SetHook, [&answer](TFileDialog&) -> std::optional<QString> { return answer; });

  TProfileForm form;
  double windowMs = 0, engineMs = 0;
  int round = 0;
  for (auto _ : state) {
    // A new name each round means every save creates a file instead of replacing one; it is built
    // before the clock starts.
    const QString target = folder.filePath(QStringLiteral("window%1.qchannel").arg(++round));
    const auto start = std::chrono::steady_clock::now();
    answer = source;
    form.Button4->click();
    answer = target;
    form.Button3->click();
    const auto middle = std::chrono::steady_clock::now();
    EngineLoadAndSave(
        nativeSource,
        QFile::encodeName(folder.filePath(QStringLiteral("engine%1.qchannel").arg(round)))
            .toStdString());
    const auto end = std::chrono::steady_clock::now();
    windowMs += Ms(middle - start);
    engineMs += Ms(end - middle);
    state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
  }
  if (failed) state.SkipWithError("the window reported an error");
  bench::PutRatio(state, "engine_ms", engineMs, "window_ms", windowMs);
  // Sums over all rounds become microseconds per round and channel: 500 ms over 5 rounds of 1000
  // channels gives 500 * 1000 / 5 / 1000 = 100.
  state.counters["window_us_per_channel"] =
      windowMs * 1000 / static_cast<double>(state.iterations()) / channels;
}
BENCHMARK(BM_WindowLoadAndSave)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The marks of every entry when the user switches the encoding, against a plain pass that reads
// each entry's text. Half the names carry a mark in one encoding or the other: long Japanese
// names (over 50 bytes in UTF-8 only) and names with half-width katakana (ISO-2022-JP only).
void BM_WindowEncodingSwitch(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  QTemporaryDir folder;
  const QString source = folder.filePath("marks.qchannel");
  {
    std::string bytes =
        "[Dest]\r\nName=Bench\r\n[Channels]\r\nCount=" + std::to_string(channels) + "\r\n";
    // The remainder of n by 4 makes equal groups: 1 gets the long name, 2 the katakana, 3 and 0
    // stay plain, so 10000 channels hold 2500 of each.
    for (int n = 1; n <= channels; ++n) {
      bytes += "Name." + std::to_string(n) + "=#";
      if (n % 4 == 1) {
        // Two bytes each in CP932, so twenty take 40 bytes here but 60 in UTF-8.
        for (int k = 0; k < 20; ++k) bytes += "\x93\xFA";  // 日
      } else if (n % 4 == 2) {
        bytes += "\xB1\xB2\xB3";  // ｱｲｳ
      }
      bytes += "channel" + std::to_string(n) + "\r\n";
    }
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
      state.SkipWithError("cannot write the source file");
  }
  bool failed = false;
  const rtl::THookOverride<app::ErrorBoxHook> errorBox(
      app::SetErrorBoxHook, [&failed](QWidget*, const QString&, const QString&) { failed = true; });
  const rtl::THookOverride<TFileDialog::Hook> dialog(
      TFileDialog::SetHook, [&source](TFileDialog&) -> std::optional<QString> { return source; });
  TProfileForm form;
  form.Button4->click();
  // Catches a load that ended without an error box; an error set before the loop keeps it from
  // running.
  if (form.CheckListBox1->count() != channels) state.SkipWithError("the load failed");

  double marksMs = 0, floorMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t length = 0;
    for (int i = 0; i < form.CheckListBox1->count(); ++i)
      length += static_cast<std::size_t>(form.CheckListBox1->item(i)->text().size());
    // Without this the compiler could drop the baseline pass, as nothing else uses length.
    benchmark::DoNotOptimize(length);
    // Clicking the button that is not checked makes every iteration a real switch; a click on the
    // checked one would change nothing.
    const auto middle = std::chrono::steady_clock::now();
    (form.RB6->isChecked() ? form.RB7 : form.RB6)->click();
    const auto end = std::chrono::steady_clock::now();
    floorMs += Ms(middle - start);
    marksMs += Ms(end - middle);
    state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
  }
  if (failed) state.SkipWithError("the window reported an error");
  bench::PutRatio(state, "floor_ms", floorMs, "marks_ms", marksMs);
}
BENCHMARK(BM_WindowEncodingSwitch)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin when constructed; a value
  // already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
