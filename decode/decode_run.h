#pragma once
// One decoder stack run over logic samples: the annotations it makes, each
// with its time, texts, the row it belongs to and, for a byte or an address,
// its value.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "decode/decoder_choice.h"
#include "decode/logic_samples.h"

namespace korvato::decode {

// An annotation row of one decoder of the stack, as drawn under the chart.
struct Track {
  std::string decoder;  // decoder id
  std::string id;       // the decoder's row id
  std::string title;    // the decoder's row description
};

struct Annotation {
  std::string decoder;  // id of the decoder that made it
  // What it marks: the decoder's annotation class, with an I2C-style
  // "-read"/"-write" left off ("address", "data", "start", "rx-data" …).
  std::string row;
  int track = 0;  // index into DecodeOutcome::tracks
  uint64_t startSample = 0, endSample = 0;
  double startS = 0, endS = 0;     // from the first sample
  std::vector<std::string> texts;  // longest first, as the decoder gives them
  std::optional<int64_t> value;    // a data byte or word, a 7-bit address
};

struct DecodeOutcome {
  std::vector<Track> tracks;  // only rows with annotations, in the decoders' order
  std::vector<Annotation> annotations;
  std::string error;       // empty: the decoders ran to the end of the samples
  bool truncated = false;  // more annotations than are kept
};

inline constexpr size_t kMaxAnnotations = 1000000;

DecodeOutcome Decode(const DecodeSpec& spec, const LogicSamples& logic);

// The spec's channels turned into logic at its threshold, then decoded.
DecodeOutcome DecodeAnalog(const DecodeSpec& spec, const std::vector<std::span<const float>>& analog, double rateHz);

}  // namespace korvato::decode
