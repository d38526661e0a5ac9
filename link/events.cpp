#include "events.h"

#include <algorithm>

namespace korvato {

CapturePtr TakeCapture(const InstrumentState& state, uint32_t depth) {
  auto capture = std::make_shared<Capture>();
  const size_t n = std::min<size_t>(depth, kChannelSamples);
  capture->depth = uint32_t(n);
  capture->ch1.assign(state.samples.begin(), state.samples.begin() + n);
  capture->ch2.assign(state.samples.begin() + kChannelSamples, state.samples.begin() + kChannelSamples + n);
  return capture;
}

}  // namespace korvato
