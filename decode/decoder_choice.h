#pragma once
// What to decode, as the user writes it (the window's line and the CLI's
// --decode take the same text):
//
//   uart:ch=1:baud=115200        i2c:scl=1:sda=2:threshold=1.4
//   onewire_link:owr=1,onewire_network   (a comma stacks the next decoder)
//
// A decoder id, then key=value pairs in any order: a channel id of the
// decoder (or `ch`, its first channel) with a channel number from 1, an
// option of the decoder with its value, or `threshold` in volts for turning
// analog channels into logic levels.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "decode/decoder_library.h"

namespace korvato::decode {

struct StackedDecoder {
  const DecoderInfo* info = nullptr;
  std::map<std::string, std::string> options;  // option id -> value as given (checked)
};

struct DecodeSpec {
  std::string text;                     // as given
  std::vector<StackedDecoder> stack;    // the one that takes samples first
  std::map<std::string, int> channels;  // channel id of the first decoder -> channel index from 0
  std::optional<double> thresholdV;     // none: halfway between each channel's extremes
};

// Checks `text` against the decoders themselves; on a fault returns nothing
// with a message naming the decoder, option or channel at fault.
// `channelCount`: the channels a capture has (numbers 1 … channelCount).
std::optional<DecodeSpec> ParseDecodeSpec(const std::string& text, int channelCount, std::string& error);

}  // namespace korvato::decode
