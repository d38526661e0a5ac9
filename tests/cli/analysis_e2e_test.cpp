// capture --measure and --spectrum against korvato-sim's DAC waveforms: each
// measurement against the signal set, null where there is nothing to
// measure, and the files written in the same run.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <sstream>

#include "cli_run.h"

namespace korvato::test {
namespace {

// Runs the CLI as a child process and compares what capture reports with figures worked out from
// the wave that was set. One CLI run programs the generator and a later one captures; only the
// simulator process carries the setting between them, so the write has to come first. Each test
// gets its own temporary folder, and the files written there are read back as plain text cells.
struct CliAnalysis : ::testing::Test {
  void SetUp() override {
    SKIP_WITHOUT_SIM();
    ASSERT_TRUE(tmp.isValid());
  }
  QString Path(const QString& name) const { return tmp.filePath(name); }
  QTemporaryDir tmp;
};

// An unreadable file gives no rows and an empty line gives an empty row. Commas are split without
// regard to quotes, and an empty cell after the last comma is lost.
std::vector<std::vector<std::string>> ReadTable(const QString& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path.toStdString());
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> row;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, ',');) row.push_back(cell);
    rows.push_back(row);
  }
  return rows;
}

// CH1 follows the DAC: type 1 sine, 2 square, 3 triangle between low and
// high at 1 kHz; 0 with the wave off is the DC output.
QStringList Wave(int type, int lowMv, int highMv, int duty) {
  // The last value is 0 just for type 0, which leaves the DC level set by DAC_VOLT_MV.
  return {"write", "DAC_WAVE_MODE", "1", QString::number(type), QString::number(lowMv), QString::number(highMv),
          "0",     "1000",          QString::number(duty), "0", "0", type ? "1" : "0"};
}

TEST_F(CliAnalysis, MeasurementsOfKnownSignals) {
  SimProcess sim({}, true);
  ASSERT_TRUE(sim.ok());
  const double nan = std::nan("");
  // The square is at 3 V for a quarter of the time: mean 0.25 * 3 = 0.75, rms sqrt(0.25 * 9) =
  // 1.5. For sine and triangle, rms squared is mean squared plus 1/2 or 1/3 of amplitude squared.
  // Rise is the 10 to 90 % time: 80 % of the triangle's 0.5 ms ramp is 0.4 ms, and 80 % of one 1
  // us sample step is the square's 0.8 us.
  const struct Case {
    const char* name;
    QStringList setup;
    // frequency_hz, duty_percent, vpp_v, vmin_v, vmax_v, mean_v, rms_v, rise_s; NaN: null
    double f, duty, vpp, vmin, vmax, mean, rms, rise;
  } cases[] = {
      {"square 25 %", Wave(2, 0, 3000, 25), 1000, 25, 3, 0, 3, 0.75, std::sqrt(0.25 * 9), 0.8e-6},
      {"sine 2 Vpp on 1 V", Wave(1, 0, 2000, 50), 1000, 50, 2, 0, 2, 1, std::sqrt(1.5),
       2 * std::asin(0.8) / (2 * M_PI * 1000)},
      {"triangle 4 Vpp on -1 V", Wave(3, -3000, 1000, 50), 1000, 50, 4, -3, 1, -1, std::sqrt(1 + 4.0 / 3), 0.4e-3},
      {"DC 1.8 V", Wave(0, 0, 0, 50) , nan, nan, 0, 1.8, 1.8, 1.8, 1.8, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RunCli(Udp(sim) + c.setup).code, 0);
    if (std::isnan(c.f)) ASSERT_EQ(RunCli(Udp(sim) + QStringList{"write", "DAC_VOLT_MV", "1800"}).code, 0);
    const QString csv = Path("cap.csv");
    const CliResult r = RunCli(Udp(sim) + QStringList{"--json", "capture", "--rate", "1M", "--depth", "16K",
                                                      "--measure", "--out", csv});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto m = r.json()["measurements"]["CH1"];
    // The ASSERT here leaves just the lambda, so the remaining keys are still checked.
    const auto near = [&](const char* key, double want, double tol) {
      if (std::isnan(want)) {
        EXPECT_TRUE(m[key].is_null()) << key << " " << m[key];
        return;
      }
      ASSERT_TRUE(m[key].is_number()) << key;
      EXPECT_NEAR(m[key].get<double>(), want, tol) << key;
    };
    near("frequency_hz", c.f, 1);
    near("period_s", std::isnan(c.f) ? nan : 1 / c.f, 1e-6);
    near("duty_percent", c.duty, 0.5);
    near("vpp_v", c.vpp, 0.01);
    near("vmin_v", c.vmin, 0.01);
    near("vmax_v", c.vmax, 0.01);
    near("mean_v", c.mean, 0.01);
    near("rms_v", c.rms, 0.01);
    near("rise_s", c.rise, std::isnan(c.rise) ? 0 : c.rise * 0.02);
    near("fall_s", c.rise, std::isnan(c.rise) ? 0 : c.rise * 0.02);
    // The analysis read the samples the CSV holds.
    const auto rows = ReadTable(csv);
    // One header row and 16384 samples.
    ASSERT_EQ(rows.size(), 16385u);
    float lo = INFINITY, hi = -INFINITY;
    for (size_t i = 1; i < rows.size(); ++i) {
      lo = std::min(lo, std::stof(rows[i][1]));
      hi = std::max(hi, std::stof(rows[i][1]));
    }
    // Compared exactly: the cells are parsed as float and then widened, so the CSV must print
    // enough digits to give back the same float.
    EXPECT_EQ(m["vmin_v"].get<double>(), double(lo));
    EXPECT_EQ(m["vpp_v"].get<double>(), double(hi) - double(lo));
    // CH2 is the 1 kHz clock at TVCC.
    EXPECT_NEAR(r.json()["measurements"]["CH2"]["frequency_hz"].get<double>(), 1000, 1);
  }
}

TEST_F(CliAnalysis, TableAndSpectrumOfTheChannelsCaptured) {
  SimProcess sim({}, true);
  ASSERT_TRUE(sim.ok());
  ASSERT_EQ(RunCli(Udp(sim) + Wave(1, -1000, 1000, 50)).code, 0);  // 1 kHz, 0 dBV - 3 dB
  const QString spec = Path("spec.csv");
  CliResult r = RunCli(Udp(sim) + QStringList{"capture", "--rate", "1M", "--depth", "16K", "--ch", "1", "--measure",
                                              "--spectrum", spec});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("frequency  1.000 kHz"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("fall"), std::string::npos) << r.out;
  auto rows = ReadTable(spec);
  // A header and 16384 / 2 + 1 = 8193 bins, from 0 Hz up to half the sample rate.
  ASSERT_EQ(rows.size(), 8194u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"frequency_hz", "CH1_dBV"}));
  // Row 0 is the header and row 1 the 0 Hz bin, so the search for the peak starts after both.
  size_t peak = 2;
  for (size_t i = 2; i < rows.size(); ++i)
    if (std::stod(rows[i][1]) > std::stod(rows[peak][1])) peak = i;
  // Bins are 1e6 / 16384 = 61 Hz apart, so 1 kHz falls between bins 16 and 17 and the peak may be
  // off by up to one bin.
  EXPECT_NEAR(std::stod(rows[peak][0]), 1000, 1e6 / 16384);
  EXPECT_NEAR(std::stod(rows[peak][1]), 20 * std::log10(1 / std::sqrt(2)), 1.5);

  // Without --ch both channels are captured, and the same file must now carry both columns.
  r = RunCli(Udp(sim) + QStringList{"capture", "--spectrum", spec});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadTable(spec)[0], (std::vector<std::string>{"frequency_hz", "CH1_dBV", "CH2_dBV"}));
  r = RunCli(Udp(sim) + QStringList{"capture"});  // nothing asked of it
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("--measure"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace korvato::test
