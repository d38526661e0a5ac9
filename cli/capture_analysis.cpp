/*
 * Turns a captured waveform into a spectrum CSV and into a table or JSON object of measurements.
 * The options fill one AnalysisArgs, which the report step reads once a waveform exists. Channels
 * that hold samples are gathered into one list, and both outputs walk it in the same order. The
 * spectrum goes first, so a failed write throws before any measurement is made. In JSON mode no
 * line is printed and the results travel in the result object alone.
 */
#include "capture_analysis.h"

#include <QString>
#include <cstdio>

#include "base/atomic_file.h"
#include "errors.h"
#include "panels/model/frequency_content.h"
#include "panels/model/waveform_measurements.h"

namespace korvato::cli {
namespace {

// The table's row names, in the order of the fields.
constexpr const char* kRowNames[kMeasurementFields.size()] = {"frequency", "period", "duty", "Vpp",  "Vmin",
                                                               "Vmax",      "mean",   "RMS",  "rise", "fall"};

// Pads to `width` characters on screen: the table's texts hold "µ" and "—".
std::string Padded(const std::string& s, size_t width) {
  // A UTF-8 continuation byte has the form 10xxxxxx and is not counted: "µs" is three bytes but
  // two characters, so a width of 14 adds 12 spaces. A text wider than its column gets none, which
  // keeps the unsigned subtraction from wrapping.
  size_t shown = 0;
  for (const unsigned char c : s) shown += (c & 0xC0) != 0x80;
  return s + std::string(width > shown ? width - shown : 0, ' ');
}

}  // namespace

void AddAnalysisOptions(CLI::App* c, AnalysisArgs& a) {
  c->add_flag("--measure", a.measure,
              "frequency, period, duty, Vpp, Vmin, Vmax, mean, RMS, rise and fall time of each channel");
  c->add_option("--spectrum", a.spectrum, "CSV file of each channel's spectrum (Hann window, dBV)");
}

void ReportAnalysis(const AnalysisArgs& a, const Waveform& w, Report& out, nlohmann::json& result) {
  struct Channel {
    std::string name;
    std::span<const float> samples;
  };
  std::vector<Channel> channels;
  for (int ch = 0; ch < 2; ++ch)
    if (!w.channel(ch).empty()) channels.push_back({ch == 0 ? "CH1" : "CH2", w.channel(ch)});
  const double rateHz = w.rateHz;
  if (!a.spectrum.empty()) {
    std::vector<NamedSpectrum> spectra;
    for (const auto& c : channels) spectra.push_back({c.name, ComputeSpectrum(c.samples, rateHz)});
    const std::string text = SpectrumCsv(spectra);
    const WriteResult written =
        WriteFileAtomic(QString::fromStdString(a.spectrum), QByteArrayView(text.data(), qsizetype(text.size())));
    if (!written) throw Failure("cannot write " + a.spectrum + ": " + written.reason.toStdString());
    result["spectrum"] = a.spectrum;
    if (!out.Json()) out.Line("spectrum into " + a.spectrum);
  }
  if (!a.measure) return;
  std::vector<WaveformMeasurements> m;
  nlohmann::json all = nlohmann::json::object();
  for (const auto& c : channels) {
    m.push_back(MeasureWaveform(c.samples, rateHz));
    nlohmann::json j = nlohmann::json::object();
    for (const auto& f : kMeasurementFields) {
      const auto& v = m.back().*f.value;
      // A measurement without a value becomes null instead of being left out, so the object of
      // each channel has the same keys.
      j[f.key] = v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    }
    all[c.name] = j;
  }
  result["measurements"] = all;
  if (out.Json()) return;
  std::string head = Padded("", 11);
  for (const auto& c : channels) head += Padded(c.name, 14);
  out.Line(head);
  for (size_t i = 0; i < kMeasurementFields.size(); ++i) {
    std::string row = Padded(kRowNames[i], 11);
    for (const auto& one : m)
      row += Padded(MeasurementText(one.*kMeasurementFields[i].value, kMeasurementFields[i].unit), 14);
    out.Line(row);
  }
}

}  // namespace korvato::cli
