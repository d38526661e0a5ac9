#pragma once
// A capture as a value of its own, without the link or a widget: what a
// waveform file holds and what the oscilloscope view, the command line and
// scripts read and write. An empty channel is one not captured.
#include <cstddef>
#include <span>
#include <vector>

namespace korvato {

struct Waveform {
  double rateHz = 0;
  int mode = 0;  // measurement mode: CH1 in mA in the high-side current mode
  std::vector<float> ch1;
  std::vector<float> ch2;

  const std::vector<float>& channel(int ch) const { return ch == 0 ? ch1 : ch2; }
  std::vector<float>& channel(int ch) { return ch == 0 ? ch1 : ch2; }
  // Rows of a table of both: a channel not captured does not shorten it.
  size_t samples() const {
    if (ch1.empty() || ch2.empty()) return ch1.empty() ? ch2.size() : ch1.size();
    return ch1.size() < ch2.size() ? ch1.size() : ch2.size();
  }
};

// More samples a channel than any instrument depth: a file holding more is
// refused rather than read into memory without end.
constexpr size_t kMaxFileSamples = size_t(1) << 20;

}  // namespace korvato
