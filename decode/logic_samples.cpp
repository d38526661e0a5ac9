/*
 * Packs analog traces or ready levels into LogicSamples: both converters settle on a common
 * length, have Empty lay out zeroed units, then set just the bits that are high.
 */
#include "decode/logic_samples.h"

#include <algorithm>

namespace korvato::decode {
namespace {

LogicSamples Empty(int channels, size_t count, double rateHz) {
  LogicSamples out;
  out.rateHz = rateHz;
  out.channels = std::clamp(channels, 0, kMaxLogicChannels);
  // Rounded up to whole bytes: 8 channels take one, 9 take two, and none still takes one.
  out.unitSize = std::max(1, (out.channels + 7) / 8);
  out.count = count;
  out.units.assign(count * size_t(out.unitSize), 0);
  return out;
}

}  // namespace

double MidThreshold(std::span<const float> samples) {
  if (samples.empty()) return 0;
  const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
  return (double(*lo) + double(*hi)) / 2;
}

LogicSamples ToLogic(const std::vector<std::span<const float>>& analog, double rateHz,
                     std::optional<double> thresholdV) {
  size_t count = 0;
  bool any = false;
  for (const auto& a : analog) {
    // Skipped, or a single empty channel would cut the common length to 0.
    if (a.empty()) continue;
    count = any ? std::min(count, a.size()) : a.size();
    any = true;
  }
  LogicSamples out = Empty(int(analog.size()), count, rateHz);
  for (int ch = 0; ch < out.channels; ++ch) {
    const auto& a = analog[size_t(ch)];
    if (a.empty()) continue;
    // Only the samples kept shape the midpoint. A flat channel equals its own midpoint and so
    // reads high throughout.
    const float level = float(thresholdV ? *thresholdV : MidThreshold(a.first(count)));
    const uint8_t bit = uint8_t(1u << (ch % 8));
    uint8_t* unit = out.units.data() + ch / 8;
    for (size_t i = 0; i < count; ++i, unit += out.unitSize)
      if (a[i] >= level) *unit |= bit;
  }
  return out;
}

LogicSamples FromLevels(const std::vector<std::vector<uint8_t>>& levels, double rateHz) {
  size_t count = levels.empty() ? 0 : levels.front().size();
  // Unlike in ToLogic, an empty trace counts here and leaves no samples at all.
  for (const auto& l : levels) count = std::min(count, l.size());
  LogicSamples out = Empty(int(levels.size()), count, rateHz);
  for (int ch = 0; ch < out.channels; ++ch)
    for (size_t i = 0; i < count; ++i)
      if (levels[size_t(ch)][i]) out.units[i * size_t(out.unitSize) + size_t(ch / 8)] |= uint8_t(1u << (ch % 8));
  return out;
}

}  // namespace korvato::decode
