/*
 * Turns the typed decode line into a DecodeSpec, stopping at the first fault with a message in
 * `error`. ParseDecodeSpec splits the text at commas into layers and each layer at colons into an
 * id and its pairs. DecoderLibrary supplies the decoder's own description, against which a key is
 * tried as threshold, then channel, then option. Layers are taken in order because later ones are
 * checked against the first decoder on the stack.
 */
#include "decode/decoder_choice.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace korvato::decode {
namespace {

// Short names people type for an option of a well-known decoder.
struct Alias {
  const char *decoder, *key, *option;
};
constexpr Alias kAliases[] = {
    {"uart", "baud", "baudrate"},
    {"can", "bitrate", "nominal_bitrate"},
};

// Empty parts are kept, so there is one part more than separators and parts[0] exists even for
// empty text: "a,,b" gives three.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (true) {
    const size_t at = text.find(sep, pos);
    parts.push_back(text.substr(pos, at == std::string::npos ? std::string::npos : at - pos));
    if (at == std::string::npos) return parts;
    pos = at + 1;
  }
}

template <typename T, typename F>
std::string Names(const std::vector<T>& items, F name) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : ", ") + name(i);
  return out.empty() ? "none" : out;
}

bool ParseInteger(const std::string& text, long long& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 reads prefixes, for channel numbers too: "0x10" is 16 and "010" is 8.
  out = std::strtoll(text.c_str(), &end, 0);
  // errno tells overflow, where strtoll returns a clamped number; `end` short of the terminator
  // means trailing characters, as in "96k".
  return errno == 0 && *end == '\0';
}

bool ParseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // strtod accepts "inf" and "nan" and gives infinity on overflow; isfinite turns these away.
  return *end == '\0' && std::isfinite(out);
}

bool ValueFits(const DecoderOption& o, const std::string& value) {
  long long n = 0;
  double x = 0;
  if (o.type == DecoderOption::Type::Integer && !ParseInteger(value, n)) return false;
  if (o.type == DecoderOption::Type::Number && !ParseNumber(value, x)) return false;
  if (o.values.empty()) return true;
  // Numbers compare by value, so "1.50" matches a listed "1.5"; text must match exactly.
  return std::any_of(o.values.begin(), o.values.end(), [&](const std::string& v) {
    if (o.type == DecoderOption::Type::String) return v == value;
    double a = 0;
    return ParseNumber(v, a) && ParseNumber(value, x) && a == x;
  });
}

}  // namespace

std::optional<DecodeSpec> ParseDecodeSpec(const std::string& text, int channelCount, std::string& error) {
  DecoderLibrary& lib = DecoderLibrary::Get();
  if (!lib.ok()) {
    error = lib.error();
    return std::nullopt;
  }
  DecodeSpec spec;
  spec.text = text;
  const std::vector<std::string> layers = Split(text, ',');
  for (size_t layer = 0; layer < layers.size(); ++layer) {
    const std::vector<std::string> parts = Split(layers[layer], ':');
    const std::string& id = parts[0];
    StackedDecoder d;
    d.info = lib.Find(id);
    if (!d.info) {
      error = id.empty() ? "no decoder named in '" + text + "'" : "unknown decoder '" + id + "'";
      return std::nullopt;
    }
    if (layer == 0 && !d.info->TakesSamples()) {
      error = "decoder " + id + " decodes what another decoder gives (" +
              Names(d.info->inputs, [](const std::string& s) { return s; }) + "): stack it after one, e.g. " +
              d.info->inputs.front() + ":…," + id;
      return std::nullopt;
    }
    for (size_t i = 1; i < parts.size(); ++i) {
      const size_t eq = parts[i].find('=');
      // Without '=' `eq` is npos and the whole part becomes the key, so the message can name it.
      std::string key = parts[i].substr(0, eq);
      const std::string value = eq == std::string::npos ? std::string() : parts[i].substr(eq + 1);
      if (eq == std::string::npos || value.empty()) {
        error = id + ": " + (key.empty() ? "an empty key" : "key " + key + " needs a value (" + key + "=…)");
        return std::nullopt;
      }
      if (key == "threshold") {
        double v = 0;
        if (!ParseNumber(value, v)) {
          error = id + ": bad threshold '" + value + "' (volts)";
          return std::nullopt;
        }
        // One threshold serves the whole spec, whichever layer gives it; a later one replaces it.
        spec.thresholdV = v;
        continue;
      }
      const auto& chans = d.info->channels;
      if (layer != 0) {
        // The first layer was pushed before this one began, so front() exists. Its channel ids are
        // refused before this decoder's own keys are looked at.
        const auto& bottom = spec.stack.front().info->channels;
        if (key == "ch" || std::any_of(bottom.begin(), bottom.end(), [&](const auto& c) { return c.id == key; })) {
          error = id + " takes no channels: it decodes what " + spec.stack.front().info->id + " gives";
          return std::nullopt;
        }
      }
      // Swapped for the real id, which then serves as map key and in messages.
      if (key == "ch" && !chans.empty()) key = chans.front().id;
      const auto channel = std::find_if(chans.begin(), chans.end(), [&](const auto& c) { return c.id == key; });
      if (channel != chans.end()) {
        long long n = 0;
        // The range is checked on the long long, so the narrowing below loses nothing; channel 1
        // is stored as 0.
        if (!ParseInteger(value, n) || n < 1 || n > channelCount) {
          error = id + ": channel " + value + " for " + key + " does not exist (channels 1 … " +
                  std::to_string(channelCount) + ")";
          return std::nullopt;
        }
        spec.channels[key] = int(n - 1);
        continue;
      }
      // Channels were tried first, so a channel id equal to an alias wins. `uart:baud=9600` ends
      // up under `baudrate`.
      for (const Alias& a : kAliases)
        if (id == a.decoder && key == a.key) key = a.option;
      const auto& opts = d.info->options;
      const auto option = std::find_if(opts.begin(), opts.end(), [&](const auto& o) { return o.id == key; });
      if (option == opts.end()) {
        error = id + " has no option or channel '" + key +
                "' (channels: " + Names(chans, [](const DecoderChannel& c) { return c.id; }) +
                "; options: " + Names(opts, [](const DecoderOption& o) { return o.id; }) + ")";
        return std::nullopt;
      }
      if (!ValueFits(*option, value)) {
        const std::string expected = !option->values.empty()
                                         ? Names(option->values, [](const std::string& s) { return s; })
                                     : option->type == DecoderOption::Type::Integer ? "a whole number"
                                                                                    : "a number";
        error = id + ": bad value '" + value + "' for option " + key + " (" + expected + ")";
        return std::nullopt;
      }
      d.options[key] = value;
    }
    // Pairs come in any order, so a missing channel shows only after all are read.
    if (layer == 0) {
      for (const auto& c : d.info->channels) {
        if (c.required && !spec.channels.count(c.id)) {
          error = id + " needs channel " + c.id + " (e.g. " + c.id + "=1)";
          return std::nullopt;
        }
      }
      // True only for a decoder that requires no channel, as the loop above returns otherwise.
      if (spec.channels.empty()) {
        error = id + " needs a channel (e.g. ch=1)";
        return std::nullopt;
      }
    }
    spec.stack.push_back(std::move(d));
  }
  return spec;
}

}  // namespace korvato::decode
