#pragma once
// The oscilloscope's choices as the instrument numbers them: the register
// holds the index, the label is what the page and the command line show,
// the value what the choice means. The page, the command line and the
// simulator all read these tables.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "registers.h"

namespace korvato {

struct AcquisitionChoice {
  int index;
  std::string_view label;
  double value;
};

// DSO_SAMPLE_RATE; value: Hz.
inline constexpr std::array<AcquisitionChoice, 15> kSampleRates{{
    {0, "100", 100},
    {1, "200", 200},
    {2, "500", 500},
    {3, "1K", 1e3},
    {4, "2K", 2e3},
    {5, "5K", 5e3},
    {6, "10K", 10e3},
    {7, "20K", 20e3},
    {8, "50K", 50e3},
    {9, "100K", 100e3},
    {10, "200K", 200e3},
    {11, "500K", 500e3},
    {12, "1M", 1e6},
    {13, "2M", 2e6},
    {14, "5M", 5e6},
}};
inline constexpr int kDefaultRateIndex = 12;  // "1M"

// DSO_SAMPLE_SIZE; value: samples a channel, 1024 << index.
inline constexpr std::array<AcquisitionChoice, 10> kSampleDepths{{
    {0, "1K", 1024},
    {1, "2K", 2048},
    {2, "4K", 4096},
    {3, "8K", 8192},
    {4, "16K", 16384},
    {5, "32K", 32768},
    {6, "64K", 65536},
    {7, "128K", 131072},
    {8, "256K", 262144},
    {9, "512K", 524288},
}};
// The page window holds 0x200 pages of 256 samples a channel: the first
// eight depths can be read back whole, and the command line offers those.
inline constexpr size_t kReadableDepths = 8;
// The oscilloscope page offers the first five.
inline constexpr size_t kPageDepths = 5;

// CH1_GAIN, CH2_GAIN; value: the half span in volts, shown with "±" on the
// page. The first range is labelled 13.8 V but spans 14.0.
inline constexpr std::array<AcquisitionChoice, 8> kInputRanges{{
    {0, "13.8V", 14.0},
    {1, "6.4V", 6.4},
    {2, "3.2V", 3.2},
    {3, "1.6V", 1.6},
    {4, "800mV", 0.8},
    {5, "400mV", 0.4},
    {6, "200mV", 0.2},
    {7, "100mV", 0.1},
}};

// The choice of that index; an index out of the table takes the nearer end.
template <size_t N>
constexpr const AcquisitionChoice& ChoiceAt(const std::array<AcquisitionChoice, N>& table, int index) {
  return table[size_t(std::clamp(index, 0, int(N) - 1))];
}

template <size_t N>
constexpr bool IndexedInOrder(const std::array<AcquisitionChoice, N>& table) {
  for (size_t i = 0; i < N; ++i)
    if (table[i].index != int(i)) return false;
  return true;
}
static_assert(IndexedInOrder(kSampleRates) && IndexedInOrder(kSampleDepths) && IndexedInOrder(kInputRanges));
static_assert(kPageDepths <= kReadableDepths && kReadableDepths <= kSampleDepths.size());
static_assert(kSampleDepths[kReadableDepths - 1].value / 256 == kWavePageWindow);

}  // namespace korvato
