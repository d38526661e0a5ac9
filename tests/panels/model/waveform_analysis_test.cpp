#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "panels/model/frequency_content.h"
#include "panels/model/trace_math.h"
#include "panels/model/waveform_measurements.h"

namespace korvato {
namespace {

constexpr double kPi = std::numbers::pi;

std::vector<float> Sampled(size_t n, double rate, const std::function<double(double)>& f) {
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = float(f(double(i) / rate));
  return s;
}

double Phase(double t, double freq) { return t * freq - std::floor(t * freq); }

// Each signal with what an exact measurement of it gives; an empty expected
// value must be empty.
TEST(WaveformMeasurements, KnownSignals) {
  const double rate = 1e6;
  const size_t n = 16384;
  const double f = 1000;
  const struct Case {
    const char* name;
    std::function<double(double)> signal;
    WaveformMeasurements want;
    double tolerance;  // relative, for frequency, period, duty, rise and fall
  } cases[] = {
      {"square 25 % 0…3.3 V",
       [](double t) { return Phase(t, 1000) < 0.25 ? 3.3 : 0.0; },
       {f, 1 / f, 25.0, 3.3, 0.0, 3.3, 3.3 * 0.25, 3.3 * 0.5, 0.8e-6, 0.8e-6},
       0.01},
      {"sine 2 Vpp on 1 V",
       [](double t) { return 1 + std::sin(2 * kPi * 1000 * t); },
       {f, 1 / f, 50.0, 2.0, 0.0, 2.0, 1.0, std::sqrt(1 + 0.5), 2 * std::asin(0.8) / (2 * kPi * f),
        2 * std::asin(0.8) / (2 * kPi * f)},
       0.01},
      {"triangle 4 Vpp on −1 V",
       [](double t) {
         const double p = Phase(t, 1000);
         return -1 + (p < 0.5 ? -2 + 8 * p : 6 - 8 * p);
       },
       {f, 1 / f, 50.0, 4.0, -3.0, 1.0, -1.0, std::sqrt(1 + 4.0 / 3), 0.4 / f, 0.4 / f},
       0.01},
      {"DC 1.8 V", [](double) { return 1.8; }, {{}, {}, {}, 0.0, 1.8, 1.8, 1.8, 1.8, {}, {}}, 0},
  };
  for (const Case& c : cases) {
    const auto s = Sampled(n, rate, c.signal);
    const WaveformMeasurements m = MeasureWaveform(s, rate);
    for (const MeasurementField& field : kMeasurementFields) {
      const auto& want = c.want.*field.value;
      const auto& got = m.*field.value;
      ASSERT_EQ(got.has_value(), want.has_value()) << c.name << " " << field.key;
      if (!want) continue;
      const bool level = std::string(field.unit) == "V";
      // Levels come from the samples, so they only carry the floats' rounding
      // and the sampling of a peak (a mean over whole and part periods).
      const double tol = level ? 2e-3 * std::max(1.0, std::fabs(*want)) : c.tolerance * std::fabs(*want);
      EXPECT_NEAR(*got, *want, tol) << c.name << " " << field.key;
    }
  }
}

TEST(WaveformMeasurements, TooLittleToMeasure) {
  EXPECT_FALSE(MeasureWaveform({}, 1e6).vppV);
  // Half a period: levels, but no period or duty.
  const auto half = Sampled(500, 1e6, [](double t) { return std::sin(2 * kPi * 1000 * t); });
  const auto m = MeasureWaveform(half, 1e6);
  EXPECT_TRUE(m.vmaxV);
  EXPECT_FALSE(m.frequencyHz);
  EXPECT_FALSE(m.dutyPercent);
  // Noise of a tenth of the span on a flat stretch counts no edge.
  std::vector<float> noisy = Sampled(4000, 1e6, [](double t) { return Phase(t, 1000) < 0.5 ? 1.0 : 0.0; });
  for (size_t i = 0; i < noisy.size(); i += 3) noisy[i] += 0.1f;
  EXPECT_NEAR(*MeasureWaveform(noisy, 1e6).frequencyHz, 1000, 1);
}

TEST(WaveformMeasurements, Texts) {
  EXPECT_EQ(MeasurementText(std::nullopt, "Hz"), "\xE2\x80\x94");
  EXPECT_EQ(MeasurementText(1000.0, "Hz"), "1.000 kHz");
  EXPECT_EQ(MeasurementText(0.00025, "s"), "250.0 \xC2\xB5s");
  EXPECT_EQ(MeasurementText(-0.0123, "V"), "-12.30 mV");
  EXPECT_EQ(MeasurementText(0.0, "V"), "0.000 V");
  EXPECT_EQ(MeasurementText(25.04, "%"), "25.0 %");
}

TEST(Spectrum, SinePeakAtItsFrequencyAndLevel) {
  const double rate = 1e6;
  // 2 Vpp (0 dBV) at 12.5 kHz, on a bin, and at 10 kHz, between bins.
  for (const double freq : {12500.0 * 16384 / 16384, 10000.0}) {
    const auto s = Sampled(16384, rate, [&](double t) { return 0.5 + std::sqrt(2) * std::sin(2 * kPi * freq * t); });
    const Spectrum sp = ComputeSpectrum(s, rate);
    ASSERT_EQ(sp.dbv.size(), 8193u);
    const size_t peak = SpectrumPeak(sp);
    EXPECT_NEAR(sp.frequency(peak), freq, sp.binHz) << freq;
    // Hann's scalloping costs at most 1.5 dB between bins.
    EXPECT_NEAR(sp.dbv[peak], 0, 1.5) << freq;
    EXPECT_NEAR(sp.dbv[0], 20 * std::log10(0.5), 0.1);  // DC
    EXPECT_LT(sp.dbv[sp.dbv.size() / 2], -60);          // far from the sine
  }
  EXPECT_TRUE(ComputeSpectrum(std::vector<float>(1, 1.0f), rate).dbv.empty());
  EXPECT_EQ(ComputeSpectrum(std::vector<float>(64, 0.0f), rate).dbv[3], kSpectrumFloorDbv);
}

TEST(TraceMath, ValueBetweenSamplesAndOutside) {
  const std::vector<float> s = {0, 1, 3, -1};
  const double rate = 1000;  // a sample a millisecond
  EXPECT_DOUBLE_EQ(*TraceValueAt(s, rate, 0.0015), 2.0);
  EXPECT_DOUBLE_EQ(*TraceValueAt(s, rate, 0.00275), 0.0);
  EXPECT_DOUBLE_EQ(*TraceValueAt(s, rate, 0.003), -1.0);
  EXPECT_FALSE(TraceValueAt(s, rate, -0.0001));
  EXPECT_FALSE(TraceValueAt(s, rate, 0.0031));
  EXPECT_FALSE(TraceValueAt({}, rate, 0));
}

TEST(TraceMath, MathChannelAndTriggerLevel) {
  const std::vector<float> a = {1, 2, 3}, b = {0.5f, -2};
  EXPECT_EQ(MathChannel(MathOp::Sum, a, b), (std::vector<float>{1.5f, 0}));
  EXPECT_EQ(MathChannel(MathOp::Difference, a, b), (std::vector<float>{0.5f, 4}));
  EXPECT_EQ(MathChannel(MathOp::Product, a, b), (std::vector<float>{0.5f, -4}));
  EXPECT_TRUE(MathChannel(MathOp::None, a, b).empty());
  EXPECT_DOUBLE_EQ(TriggerLevelVolts(32768, 6.4), 0);
  EXPECT_DOUBLE_EQ(TriggerLevelVolts(0, 6.4), -6.4);
  EXPECT_NEAR(TriggerLevelVolts(65535, 14), 14, 1e-3);
  EXPECT_EQ(TriggerLevelFromVolts(1.6, 3.2), 49152);
  EXPECT_EQ(TriggerLevelFromVolts(99, 3.2), 65535);  // past the range: its end
  EXPECT_EQ(TriggerLevelFromVolts(-99, 3.2), 0);
}

}  // namespace
}  // namespace korvato
