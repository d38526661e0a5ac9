#pragma once
// Samples as logic levels, packed as the decoders take them: one unit a
// sample, bit k of it the level of channel k.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korvato::decode {

inline constexpr int kMaxLogicChannels = 16;

struct LogicSamples {
  double rateHz = 0;
  int channels = 0;
  int unitSize = 1;  // bytes a sample
  size_t count = 0;
  std::vector<uint8_t> units;  // count × unitSize

  bool Level(int channel, size_t i) const {
    return (units[i * size_t(unitSize) + size_t(channel / 8)] >> (channel % 8)) & 1;
  }
};

// Halfway between the lowest and the highest sample (0 for none).
double MidThreshold(std::span<const float> samples);

// Each analog channel high where it lies at or above its threshold: the one
// given, or none: halfway between that channel's extremes. The channels take
// the length of the shortest; an empty channel stays low throughout.
LogicSamples ToLogic(const std::vector<std::span<const float>>& analog, double rateHz,
                     std::optional<double> thresholdV = std::nullopt);

// Levels already logic (the logic analyser's traces), one vector a channel.
LogicSamples FromLevels(const std::vector<std::vector<uint8_t>>& levels, double rateHz);

}  // namespace korvato::decode
