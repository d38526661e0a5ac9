#pragma once
// A finished capture as the module hands it out: the samples kept (the
// arrays Python views without a copy) and the analysis the oscilloscope
// page and `korvato-cli capture` run on them.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/capture_setup.h"
#include "link/events.h"
#include "panels/model/frequency_content.h"
#include "panels/model/waveform.h"

namespace korvato::python {

class CaptureResult {
 public:
  CaptureResult(const cli::CaptureSetup& s, std::shared_ptr<const Capture> raw);

  const Waveform& waveform() const { return kept_; }
  double RateHz() const { return kept_.rateHz; }
  const cli::CaptureSetup& setup() const { return setup_; }

  // {"CH1": {"frequency_hz": …, …}, …}, null where not measurable.
  nlohmann::json Measurements() const;
  // Each captured channel's spectrum (Hann window, dBV), in channel order.
  std::vector<NamedSpectrum> Spectra() const;
  // A sigrok session (.sr) or CSV, by the extension or `format`.
  void Save(const std::string& path, const std::string& format) const;

 private:
  cli::CaptureSetup setup_;
  std::shared_ptr<const Capture> raw_;
  Waveform kept_;
};

}  // namespace korvato::python
