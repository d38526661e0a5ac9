#pragma once
// The simulated analog world: what CH1 and CH2 see, and the oscilloscope's
// sample pages generated from it. CH1 is wired to the DAC output, which drives
// a load through the high-side sensor; CH2 sees a 1 kHz logic clock at the
// TVCC level, as a target's clock pin would show.
#include <cstdint>
#include <optional>

#include "signal_sources.h"

namespace korvato::sim {

struct Ch1Signal {
  bool waveOn = false;
  int type = 0;  // 0 none, 1 sine, 2 square, 3 triangle
  double lowV = 0, highV = 0;
  double freqHz = 0;
  double duty = 50;  // percent, square only
  double dcV = 0;    // DC output when the waveform is off or of type 0
};

// The load on the DAC output, and the most its current source drives into it.
inline constexpr double kDacLoadOhms = 1000;
inline constexpr double kDacComplianceV = 12;

// The DAC's DC output: a voltage as set, or a current through the load.
double DcOutputVolts(bool current, double mv, double ua);

struct Signals {
  Ch1Signal ch1;
  double tvccV = 0;
  Probes probes;  // a channel with a source sees it instead of its wiring
};

// The mean of the DAC output, whatever CH1 probes.
double DacOutputMean(const Ch1Signal& c);

struct Acquisition {
  int rateIndex = 12;  // 1 MHz
  int depthIndex = 0;  // 1024 << index samples
  int gain[2] = {0, 0};
  bool dcCoupled[2] = {true, true};
  int channelEnable = 3;
  uint16_t trigLevel = 32768;
  int trigPosPercent = 50;
  int trigChannel = 0;
  bool risingEdge = true;
  int trigMode = 0;  // 0 auto, 1 normal, 2 single
};

double RangeHalfSpan(int gain);
double SampleRateHz(int rateIndex);

// Instantaneous value and mean (what a voltmeter shows) of a channel.
double ChannelAt(const Signals& s, int channel, double t);
double ChannelMean(const Signals& s, int channel);

// The time within one period of the trigger channel where it crosses the
// trigger level with the chosen edge; none when it never does.
std::optional<double> TriggerTime(const Signals& s, const Acquisition& a);
// In normal and single mode a capture waits for its trigger; in auto mode
// it runs free without one.
inline bool WaitsForTrigger(const Signals& s, const Acquisition& a) {
  return a.trigMode != 0 && !TriggerTime(s, a);
}

// Fills `count` samples of the page `page` (256 samples a page) of a channel:
// sample i lies at time (i - trigger index) / rate after a trigger crossing.
void FillPage(const Signals& s, const Acquisition& a, int channel, int page, float* out, int count);

}  // namespace korvato::sim
