#pragma once
// Automatic measurements of one channel of a capture: levels from every
// sample, and the edges of a periodic signal found with hysteresis around
// the middle of its span, so noise on a flat stretch counts no edge. A value
// the samples cannot give (no two rising edges, no whole 10–90 % transition,
// a flat trace) is left empty. Mean and RMS are over whole periods when the
// signal has them, over every sample otherwise.
#include <array>
#include <optional>
#include <span>
#include <string>

namespace korvato {

struct WaveformMeasurements {
  std::optional<double> frequencyHz, periodS, dutyPercent;
  std::optional<double> vppV, vminV, vmaxV, meanV, rmsV;
  std::optional<double> riseS, fallS;  // 10 % to 90 % of the span, averaged over the edges
};

WaveformMeasurements MeasureWaveform(std::span<const float> samples, double rateHz);

// Each measurement in the order tables show them: its key in JSON (the unit
// is part of the key) and the unit its value is given in.
struct MeasurementField {
  const char* key;
  const char* unit;  // "Hz", "s", "%", "V"
  std::optional<double> WaveformMeasurements::*value;
};
inline constexpr std::array<MeasurementField, 10> kMeasurementFields{{
    {"frequency_hz", "Hz", &WaveformMeasurements::frequencyHz},
    {"period_s", "s", &WaveformMeasurements::periodS},
    {"duty_percent", "%", &WaveformMeasurements::dutyPercent},
    {"vpp_v", "V", &WaveformMeasurements::vppV},
    {"vmin_v", "V", &WaveformMeasurements::vminV},
    {"vmax_v", "V", &WaveformMeasurements::vmaxV},
    {"mean_v", "V", &WaveformMeasurements::meanV},
    {"rms_v", "V", &WaveformMeasurements::rmsV},
    {"rise_s", "s", &WaveformMeasurements::riseS},
    {"fall_s", "s", &WaveformMeasurements::fallS},
}};

// A value for a table: four significant digits with an SI prefix (mV, µs,
// kHz; percent plain), "—" when it could not be measured.
std::string MeasurementText(const std::optional<double>& value, const char* unit);

}  // namespace korvato
