#pragma once
// What capture works out from the samples besides the CSV: --measure (the
// automatic measurements of each channel, a table or JSON) and
// --spectrum FILE (each channel's spectrum in dBV as CSV).
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "output.h"
#include "panels/model/waveform.h"

namespace korvato::cli {

struct AnalysisArgs {
  bool measure = false;
  std::string spectrum;
  bool Any() const { return measure || !spectrum.empty(); }
};

void AddAnalysisOptions(CLI::App* capture, AnalysisArgs& a);

// Writes the spectrum file and adds "measurements" and "spectrum" to the
// result, for each channel the waveform holds; the table of measurements
// goes to `out` as lines.
void ReportAnalysis(const AnalysisArgs& a, const Waveform& w, Report& out, nlohmann::json& result);

}  // namespace korvato::cli
