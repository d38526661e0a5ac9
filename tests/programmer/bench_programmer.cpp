// Scenario benchmark of the programmer core: the database of 10 000 rows,
// loading a device's defaults, generating a job. Median of several runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "base/cp936.h"
#include "job_fixture.h"
#include "lua/desktop_lua.h"
#include "programmer/device_db.h"
#include "programmer/device_defaults.h"
#include "programmer/job_output.h"

namespace {

using namespace korvato;

struct NullSink : LineSink {
  void AddLine(const std::string&) override {}
};
struct NullUi : LuaUiHook {
  void ShowMessage(const std::string&) override {}
};

// Times each run on its own and takes the middle one after sorting, so a few slow runs don't shift
// the figure; of 21 runs it is element 10. There must be at least one run.
double medianMs(int runs, const std::function<void()>& body) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    body();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main() {
  const std::string fixtures = test::kFixtures;
  // The process id keeps two benchmarks running at once out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("korvato_bench_programmer_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);

  // 50 makers × 20 series × 10 devices, minus the header row.
  std::string csv = "厂商,系列,型号,Lua文件\r\n";
  // Starts at 1 because the header is the first of the 10 000 rows. Row 1234 gives maker 6, series
  // 123 % 20 = 3 and device 4, so each device name occurs once.
  for (int row = 1; row < 10000; ++row) {
    const int maker = row / 200, series = (row / 10) % 20, device = row % 10;
    csv += "厂商" + std::to_string(maker) + "(备注),SER" + std::to_string(series) + ",DEV" + std::to_string(maker) +
           "_" + std::to_string(series) + "_" + std::to_string(device) + ",FILE" + std::to_string(series) +
           ".lua,extra\r\n";
  }
  const std::string csvPath = (dir / "device.csv").string();
  // The text is built as UTF-8 but the database is read as code page 936. The temporary stream
  // closes at the end of the statement, so the file is complete before it is loaded.
  std::ofstream(csvPath, std::ios::binary) << Utf8ToCp936(csv);
  std::size_t listed = 0;
  const double csvMs = medianMs(21, [&] {
    const DeviceDatabase db = DeviceDatabase::Load(csvPath);
    const auto makers = db.Manufacturers();
    const auto series = db.Series(makers.front());
    // Summed over the runs so that the check at the end can tell if the lists came out empty.
    listed += makers.size() + series.size() + db.Devices(makers.front(), series.front()).size();
  });

  NullSink sink;
  NullUi ui;
  // Built once outside the timed body, so its construction isn't part of the figure.
  DesktopLua lua(sink, ui);
  const std::string deviceFile = fixtures + "/app/Programmer/Device/ST/STM32F0/STM32F0XX.lua";
  const double defaultsMs = medianMs(101, [&] { LoadDeviceDefaults(lua, deviceFile); });

  const JobInputs in = test::fixtureJob();
  const std::string outDir = (dir / "out").string();
  bool ok = true;
  // With &= a failure in any of the 51 runs stays recorded.
  const double generateMs = medianMs(51, [&] { ok &= GenerateJob(in, outDir, "demo", sink).ok; });

  // Comes before the check, so that a failed run doesn't leave the folder behind either.
  std::filesystem::remove_all(dir);
  if (!ok || listed == 0) {
    std::fprintf(stderr, "bench_programmer: a run failed\n");
    return 1;
  }
  std::printf("figure programmer.csv_10k_ms = %.3f ms\n", csvMs);
  std::printf("figure programmer.defaults_ms = %.3f ms\n", defaultsMs);
  std::printf("figure programmer.generate_ms = %.3f ms\n", generateMs);
  return 0;
}
