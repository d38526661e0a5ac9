/*
 * Takes --decode from option text to annotations in three steps: the texts are collected during
 * parsing, turned into specs and checked against the set-up, then run over the finished capture. A
 * mistake in a spec raises UsageError in the second step, which needs no samples; an error from
 * the decoding itself raises Failure in the last. Channels count from 0 inside a spec and from 1
 * in messages.
 */
#include "capture_decode.h"

#include <algorithm>
#include <cstdio>

#include "decode/decode_run.h"
#include "errors.h"

namespace korvato::cli {

void AddDecodeOption(CLI::App& capture, std::vector<std::string>& specs) {
  capture.add_option("--decode", specs,
                     "protocol decoder over the channels, again for more: ID:key=value… e.g. uart:ch=1:baud=115200, "
                     "i2c:scl=1:sda=2 (channels by number, options of the decoder, threshold=V)");
}

std::vector<decode::DecodeSpec> PrepareDecoders(const std::vector<std::string>& specs, const CaptureSetup& s) {
  std::vector<decode::DecodeSpec> out;
  for (const std::string& text : specs) {
    std::string error;
    auto spec = decode::ParseDecodeSpec(text, 2, error);
    if (!spec) throw UsageError("--decode " + text + ": " + error);
    for (const auto& [id, ch] : spec->channels) {
      // With only channel 1 captured, a spec that puts sda on index 1 is refused here, and the
      // message calls it channel 2.
      if (!(ch == 0 ? s.acquisition.ch1 : s.acquisition.ch2))
        throw UsageError("--decode " + text + ": channel " + std::to_string(ch + 1) + " for " + id +
                         " is not captured (--ch)");
    }
    out.push_back(std::move(*spec));
  }
  return out;
}

void ReportDecoded(const std::vector<decode::DecodeSpec>& decoders, const CaptureSetup& s, const Capture& capture,
                   nlohmann::json& j, Report& out, bool tableOnStderr) {
  if (decoders.empty()) return;
  const auto print = [&](const std::string& line) { tableOnStderr ? out.Note(line) : out.Line(line); };
  // Limits a channel to the samples asked for: with 3000 rows set, only the first 3000 of a deeper
  // capture are decoded. The min covers a channel that holds fewer or none, since first() past the
  // end of a span is undefined.
  const auto kept = [&](const std::vector<float>& v) {
    return std::span<const float>(v).first(std::min<size_t>(v.size(), s.Samples()));
  };
  // The position in this list is the channel index, so a channel that was not captured must keep
  // its place as an empty span.
  const std::vector<std::span<const float>> analog = {kept(capture.ch1), kept(capture.ch2)};
  nlohmann::json list = nlohmann::json::array();
  for (const decode::DecodeSpec& spec : decoders) {
    const decode::DecodeOutcome result = decode::DecodeAnalog(spec, analog, s.RateHz());
    // Tables of earlier specs may be printed by now, but "decoded" is set after the loop, so a
    // failure leaves `j` without a partial list.
    if (!result.error.empty()) throw Failure("--decode " + spec.text + ": " + result.error);
    if (!out.Json()) {
      print("decoded " + spec.text + ": " + std::to_string(result.annotations.size()) + " annotations" +
               (result.truncated ? " (the first ones only)" : ""));
      if (!result.annotations.empty())
        print("  start_s      end_s        decoder       row             value  text");
    }
    for (const decode::Annotation& a : result.annotations) {
      nlohmann::json v = a.value ? nlohmann::json(*a.value) : nlohmann::json(nullptr);
      // The first text stands for the annotation both here and in the table, so an annotation must
      // carry at least one.
      list.push_back({{"decoder", a.decoder},
                      {"row", a.row},
                      {"start_s", a.startS},
                      {"end_s", a.endS},
                      {"text", a.texts.front()},
                      {"value", v}});
      if (out.Json()) continue;
      char buf[160];
      const std::string value =
          a.value ? "0x" +
                        [&] {
                          char h[24];
                          std::snprintf(h, sizeof h, "%02llX", static_cast<unsigned long long>(*a.value));
                          return std::string(h);
                        }()
                  : "";
      // The text is appended after the formatted columns and not passed through `buf`, so its
      // length is not bound by the 160 bytes.
      std::snprintf(buf, sizeof buf, "  %-12.9f %-12.9f %-13s %-15s %-6s ", a.startS, a.endS, a.decoder.c_str(),
                    a.row.c_str(), value.c_str());
      print(buf + a.texts.front());
    }
  }
  j["decoded"] = std::move(list);
}

}  // namespace korvato::cli
