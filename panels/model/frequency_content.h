#pragma once
// The spectrum of one channel: the samples under a Hann window through
// FFTW's real transform, each bin as the RMS level of a sine at that
// frequency in dBV (0 dBV = 1 V RMS). The window's gain is taken out, so a
// sine that falls on a bin reads its own level.
#include <span>
#include <string>
#include <vector>

namespace korvato {

struct Spectrum {
  double binHz = 0;          // frequency of bin k is k · binHz
  std::vector<double> dbv;   // bins 0 … n/2; empty for fewer than two samples
  double frequency(size_t k) const { return double(k) * binHz; }
};

// The floor a bin of no energy reads, instead of minus infinity.
inline constexpr double kSpectrumFloorDbv = -200;

Spectrum ComputeSpectrum(std::span<const float> samples, double rateHz);

// The bin of the highest level above DC (bin 1 on), 0 when there is none.
size_t SpectrumPeak(const Spectrum& s);

}  // namespace korvato

namespace korvato {

// Spectra as CSV: "frequency_hz", then "<name>_dBV" a channel, one row a bin
// (as many as the shortest spectrum has).
struct NamedSpectrum {
  std::string name;  // "CH1"
  Spectrum spectrum;
};
std::string SpectrumCsv(const std::vector<NamedSpectrum>& channels);

}  // namespace korvato
