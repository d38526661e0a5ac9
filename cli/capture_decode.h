#pragma once
// capture --decode: the protocol decoders over the captured channels, their
// annotations as a table or as the JSON document's "decoded" list.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "capture_setup.h"
#include "decode/decoder_choice.h"
#include "link/events.h"
#include "output.h"

namespace korvato::cli {

void AddDecodeOption(CLI::App& capture, std::vector<std::string>& specs);

// Each spec checked against the decoders and the channels captured; throws
// UsageError naming the decoder, option or channel at fault.
std::vector<decode::DecodeSpec> PrepareDecoders(const std::vector<std::string>& specs, const CaptureSetup& s);

// Decodes the capture (the samples kept), adds "decoded" to `j` and prints
// the table (on stderr when the samples go to stdout); a decoder that fails
// on the data throws Failure.
void ReportDecoded(const std::vector<decode::DecodeSpec>& decoders, const CaptureSetup& s, const Capture& capture,
                   nlohmann::json& j, Report& out, bool tableOnStderr = false);

}  // namespace korvato::cli
