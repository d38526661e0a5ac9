#include "panels/model/frequency_content.h"

#include <fftw3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>

namespace korvato {
namespace {

// A plan and its buffers a transform length; planning is the slow part of
// FFTW and not thread-safe, so plans are made once under a lock and kept.
struct Plan {
  size_t n = 0;
  double* in = nullptr;
  fftw_complex* out = nullptr;
  fftw_plan plan = nullptr;
  std::vector<double> window;
  double windowSum = 0;
  std::mutex use;

  explicit Plan(size_t length) : n(length) {
    in = fftw_alloc_real(n);
    out = fftw_alloc_complex(n / 2 + 1);
    plan = fftw_plan_dft_r2c_1d(int(n), in, out, FFTW_ESTIMATE);
    window.resize(n);
    for (size_t i = 0; i < n; ++i) {
      window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n));
      windowSum += window[i];
    }
  }
  ~Plan() {
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
  }
};

Plan& PlanFor(size_t n) {
  static std::mutex lock;
  static std::map<size_t, std::unique_ptr<Plan>> plans;
  std::lock_guard<std::mutex> guard(lock);
  auto& p = plans[n];
  if (!p) p = std::make_unique<Plan>(n);
  return *p;
}

double Dbv(double rms) { return rms > 0 ? std::max(kSpectrumFloorDbv, 20 * std::log10(rms)) : kSpectrumFloorDbv; }

}  // namespace

Spectrum ComputeSpectrum(std::span<const float> samples, double rateHz) {
  Spectrum s;
  const size_t n = samples.size();
  if (n < 2 || !(rateHz > 0)) return s;
  Plan& p = PlanFor(n);
  std::lock_guard<std::mutex> guard(p.use);
  for (size_t i = 0; i < n; ++i) p.in[i] = double(samples[i]) * p.window[i];
  fftw_execute(p.plan);
  s.binHz = rateHz / double(n);
  s.dbv.resize(n / 2 + 1);
  for (size_t k = 0; k < s.dbv.size(); ++k) {
    const double magnitude = std::hypot(p.out[k][0], p.out[k][1]) / p.windowSum;
    // A sine of amplitude A shows A/2 in its bin (the other half lies in the
    // mirrored one); DC shows whole, and is its own RMS.
    const bool edge = k == 0 || (n % 2 == 0 && k == n / 2);
    const double rms = edge ? magnitude : 2 * magnitude / std::numbers::sqrt2;
    s.dbv[k] = Dbv(rms);
  }
  return s;
}

size_t SpectrumPeak(const Spectrum& s) {
  if (s.dbv.size() < 2) return 0;
  return size_t(std::max_element(s.dbv.begin() + 1, s.dbv.end()) - s.dbv.begin());
}

}  // namespace korvato

namespace korvato {

std::string SpectrumCsv(const std::vector<NamedSpectrum>& channels) {
  std::string text = "frequency_hz";
  size_t rows = channels.empty() ? 0 : SIZE_MAX;
  for (const auto& c : channels) {
    text += "," + c.name + "_dBV";
    rows = std::min(rows, c.spectrum.dbv.size());
  }
  text += "\n";
  char buf[32];
  const auto number = [&](double v) {
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    text.append(buf, r.ptr);
  };
  for (size_t k = 0; k < rows; ++k) {
    number(channels.front().spectrum.frequency(k));
    for (const auto& c : channels) {
      text += ',';
      number(c.spectrum.dbv[k]);
    }
    text += '\n';
  }
  return text;
}

}  // namespace korvato
