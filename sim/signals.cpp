#include "signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "link/acquisition_table.h"

namespace korvato::sim {
namespace {

constexpr double kCh2ClockHz = 1000;

double Phase(double t, double freq) {
  double cycles = t * freq;
  return cycles - std::floor(cycles);
}

double Period(const Signals& s, int channel) {
  if (const Probe& p = s.probes[size_t(channel)]; p.source) return p.source->Period();
  if (channel == 1) return 1.0 / kCh2ClockHz;
  const Ch1Signal& c = s.ch1;
  return (c.waveOn && c.type != 0 && c.freqHz > 0) ? 1.0 / c.freqHz : 0;
}

double Clip(double v, int gain) {
  double h = RangeHalfSpan(gain);
  return std::clamp(v, -h, h);
}

}  // namespace

double RangeHalfSpan(int gain) { return ChoiceAt(kInputRanges, gain).value; }
double SampleRateHz(int rateIndex) { return ChoiceAt(kSampleRates, rateIndex).value; }

double DcOutputVolts(bool current, double mv, double ua) {
  if (!current) return mv / 1000;
  return std::clamp(ua / 1e6 * kDacLoadOhms, -kDacComplianceV, kDacComplianceV);
}

double ChannelAt(const Signals& s, int channel, double t) {
  if (const Probe& p = s.probes[size_t(std::clamp(channel, 0, 1))]; p.source) return p.source->At(p.lane, t);
  if (channel == 1) return Phase(t, kCh2ClockHz) < 0.5 ? s.tvccV : 0.0;
  const Ch1Signal& c = s.ch1;
  // Type 0 is how the desktop selects the DC outputs.
  if (!c.waveOn || c.type == 0) return c.dcV;
  const double mid = (c.lowV + c.highV) / 2, amp = (c.highV - c.lowV) / 2;
  if (c.freqHz <= 0 || c.type == 0) return mid;
  const double ph = Phase(t, c.freqHz);
  switch (c.type) {
    case 1:
      return mid + amp * std::sin(2 * std::numbers::pi * ph);
    case 2:
      return ph < std::clamp(c.duty, 0.0, 100.0) / 100 ? c.highV : c.lowV;
    case 3:
      return ph < 0.5 ? c.lowV + 4 * amp * ph : c.highV - 4 * amp * (ph - 0.5);
    default:
      return mid;
  }
}

double ChannelMean(const Signals& s, int channel) {
  if (const Probe& p = s.probes[size_t(std::clamp(channel, 0, 1))]; p.source) return p.source->Mean(p.lane);
  if (channel == 1) return s.tvccV / 2;
  return DacOutputMean(s.ch1);
}

double DacOutputMean(const Ch1Signal& c) {
  if (!c.waveOn || c.type == 0) return c.dcV;
  if (c.type == 2 && c.freqHz > 0) {
    double d = std::clamp(c.duty, 0.0, 100.0) / 100;
    return c.lowV + (c.highV - c.lowV) * d;
  }
  return (c.lowV + c.highV) / 2;
}

std::optional<double> TriggerTime(const Signals& s, const Acquisition& a) {
  const int tc = std::clamp(a.trigChannel, 0, 1);
  const double level = (double(a.trigLevel) - 32768.0) / 32768.0 * RangeHalfSpan(a.gain[tc]);
  const double period = Period(s, tc);
  if (period <= 0) return std::nullopt;
  constexpr int kSteps = 2000;
  double prev = Clip(ChannelAt(s, tc, 0), a.gain[tc]);
  for (int k = 1; k <= kSteps; ++k) {
    double t = period * k / kSteps;
    double v = Clip(ChannelAt(s, tc, t), a.gain[tc]);
    if (a.risingEdge ? (prev < level && v >= level) : (prev > level && v <= level)) return t;
    prev = v;
  }
  return std::nullopt;
}

void FillPage(const Signals& s, const Acquisition& a, int channel, int page, float* out, int count) {
  const double rate = SampleRateHz(a.rateIndex);
  // Without a trigger crossing the capture runs free.
  const double t0 = TriggerTime(s, a).value_or(0);
  const int ch = std::clamp(channel, 0, 1);
  const bool enabled = (a.channelEnable >> ch) & 1;
  const double mean = a.dcCoupled[ch] ? 0 : ChannelMean(s, ch);
  // The trigger position is a percentage of the capture depth.
  const double depth = ChoiceAt(kSampleDepths, a.depthIndex).value;
  const double trigIndex = depth * std::clamp(a.trigPosPercent, 0, 100) / 100;
  for (int i = 0; i < count; ++i) {
    if (!enabled) {
      out[i] = 0;
      continue;
    }
    double t = t0 + (double(page) * 256 + i - trigIndex) / rate;
    out[i] = float(Clip(ChannelAt(s, ch, t) - mean, a.gain[ch]));
  }
}

}  // namespace korvato::sim
