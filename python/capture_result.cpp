/*
 * Derives the waveform to keep from a raw capture once, at construction; the measurements, the
 * spectra and the saved file are then worked out afresh from that waveform on each call.
 */
#include "capture_result.h"

#include "cli/capture_file.h"
#include "cli/errors.h"
#include "module_errors.h"
#include "panels/model/waveform_measurements.h"

namespace korvato::python {

// raw_ has to stay declared before kept_: members are built in declaration order and kept_ is made
// from *raw_, so `raw` must not be null.
CaptureResult::CaptureResult(const cli::CaptureSetup& s, std::shared_ptr<const Capture> raw)
    : setup_(s), raw_(std::move(raw)), kept_(cli::CaptureWaveform(s, *raw_)) {}

nlohmann::json CaptureResult::Measurements() const {
  nlohmann::json all = nlohmann::json::object();
  for (int ch = 0; ch < 2; ++ch) {
    // A channel without samples gets no key at all, while a field that could not be measured is
    // present as null.
    if (kept_.channel(ch).empty()) continue;
    const WaveformMeasurements m = MeasureWaveform(kept_.channel(ch), kept_.rateHz);
    nlohmann::json j = nlohmann::json::object();
    for (const auto& f : kMeasurementFields) {
      const auto& v = m.*f.value;
      j[f.key] = v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    }
    all[ch == 0 ? "CH1" : "CH2"] = j;
  }
  return all;
}

std::vector<NamedSpectrum> CaptureResult::Spectra() const {
  std::vector<NamedSpectrum> out;
  for (int ch = 0; ch < 2; ++ch)
    if (!kept_.channel(ch).empty())
      out.push_back({ch == 0 ? "CH1" : "CH2", ComputeSpectrum(kept_.channel(ch), kept_.rateHz)});
  return out;
}

void CaptureResult::Save(const std::string& path, const std::string& format) const {
  try {
    cli::WriteCapture(cli::CaptureFileFor(path, format), kept_);
  } catch (const cli::UsageError& e) {
    throw ModuleError(ErrorKind::Usage, e.what());
  } catch (const cli::Failure& e) {
    throw ModuleError(ErrorKind::Failed, e.what());
  }
}

}  // namespace korvato::python
