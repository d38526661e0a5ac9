#include "signal_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>

namespace korvato::sim {
namespace {

constexpr double kI2cBitS = 10e-6;  // 100 kHz
constexpr double kI2cRepeatS = 1e-3;
constexpr size_t kMaxTextBytes = 4096;
constexpr size_t kMaxI2cBytes = 256;
constexpr double kMaxVolts = 1000;

struct KindInfo {
  const char* name;
  SignalSource::Kind kind;
  std::vector<std::string> keys;
};

const std::vector<KindInfo>& Kinds() {
  using K = SignalSource::Kind;
  static const std::vector<KindInfo> kinds = {
      {"sine", K::Sine, {"freq", "vpp", "offset"}},         {"square", K::Square, {"freq", "duty", "low", "high"}},
      {"triangle", K::Triangle, {"freq", "vpp", "offset"}}, {"dc", K::Dc, {"level"}},
      {"uart", K::Uart, {"baud", "text", "low", "high"}},   {"i2c", K::I2c, {"addr", "data", "low", "high"}},
  };
  return kinds;
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
  return out;
}

bool ParseDouble(const std::string& text, double& out) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseInteger(const std::string& text, long max, long& out) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 0);
  if (*end != '\0' || v < 0 || v > max) return false;
  out = v;
  return true;
}

bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& out) {
  if (text.empty() || text.size() % 2 || text.size() / 2 > kMaxI2cBytes) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const std::string pair = text.substr(i, 2);
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
      return false;
    out.push_back(uint8_t(std::strtoul(pair.c_str(), nullptr, 16)));
  }
  return true;
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (true) {
    size_t at = text.find(sep, pos);
    parts.push_back(text.substr(pos, at == std::string::npos ? std::string::npos : at - pos));
    if (at == std::string::npos) return parts;
    pos = at + 1;
  }
}

}  // namespace

std::optional<SignalSource> SignalSource::Parse(const std::string& spec, std::string& error) {
  const std::vector<std::string> parts = Split(spec, ':');
  const auto info = std::find_if(Kinds().begin(), Kinds().end(), [&](const KindInfo& k) { return parts[0] == k.name; });
  if (info == Kinds().end()) {
    std::vector<std::string> names;
    for (const auto& k : Kinds()) names.push_back(k.name);
    error = "unknown signal kind '" + parts[0] + "' (" + Join(names) + ")";
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  for (size_t i = 1; i < parts.size(); ++i) {
    const size_t eq = parts[i].find('=');
    const std::string key = parts[i].substr(0, eq);
    if (std::find(info->keys.begin(), info->keys.end(), key) == info->keys.end()) {
      error = "unknown key '" + key + "' for " + info->name + " (" + Join(info->keys) + ")";
      return std::nullopt;
    }
    if (eq == std::string::npos) {
      error = "key " + key + " needs a value (" + key + "=…)";
      return std::nullopt;
    }
    if (!values.emplace(key, parts[i].substr(eq + 1)).second) {
      error = "key " + key + " given twice";
      return std::nullopt;
    }
  }
  const auto bad = [&](const std::string& key, const std::string& why) {
    error = "bad value for " + key + ": '" + values[key] + "' (" + why + ")";
    return std::nullopt;
  };
  // Reads a number key into `out` when given, within [lo, hi].
  const auto number = [&](const char* key, double& out, double lo, double hi) {
    auto it = values.find(key);
    if (it == values.end()) return true;
    double v = 0;
    if (!ParseDouble(it->second, v) || v < lo || v > hi) return false;
    out = v;
    return true;
  };

  SignalSource s;
  s.kind_ = info->kind;
  double vpp = 2, offset = 0, level = 0;
  long baud = 115200, address = 0x50;
  std::string text = "Hello";
  std::vector<uint8_t> data = {0xA5, 0x5A, 0x01};
  if (!number("freq", s.freqHz_, 1e-3, 1e9) || s.freqHz_ <= 0) return bad("freq", "a frequency above 0, in Hz");
  if (!number("vpp", vpp, 0, 2 * kMaxVolts)) return bad("vpp", "volts peak to peak, 0 or more");
  if (!number("offset", offset, -kMaxVolts, kMaxVolts)) return bad("offset", "volts");
  if (!number("level", level, -kMaxVolts, kMaxVolts)) return bad("level", "volts");
  if (!number("duty", s.duty_, 0, 100)) return bad("duty", "percent, 0 … 100");
  if (!number("low", s.lowV_, -kMaxVolts, kMaxVolts)) return bad("low", "volts");
  if (!number("high", s.highV_, -kMaxVolts, kMaxVolts)) return bad("high", "volts");
  if (values.count("baud") && !ParseInteger(values["baud"], 10000000, baud)) return bad("baud", "1 … 10000000");
  if (baud < 1) return bad("baud", "1 … 10000000");
  if (values.count("text")) text = values["text"];
  if (text.empty() || text.size() > kMaxTextBytes) return bad("text", "1 … 4096 characters, no ':'");
  if (values.count("addr") && !ParseInteger(values["addr"], 0x7F, address))
    return bad("addr", "a 7-bit address, 0x00 … 0x7F");
  if (values.count("data") && !ParseHexBytes(values["data"], data))
    return bad("data", "1 … 256 bytes as pairs of hex digits, e.g. A55A01");
  const bool levels = s.kind_ == Kind::Square || s.kind_ == Kind::Uart || s.kind_ == Kind::I2c;
  if (levels && !(s.highV_ > s.lowV_)) return bad(values.count("high") ? "high" : "low", "high must lie above low");

  // Sine and triangle keep their swing between low and high, as the DAC's do.
  if (s.kind_ == Kind::Sine || s.kind_ == Kind::Triangle) {
    s.lowV_ = offset - vpp / 2;
    s.highV_ = offset + vpp / 2;
  }
  if (s.kind_ == Kind::Dc) s.lowV_ = s.highV_ = level;
  if (s.kind_ == Kind::Uart || s.kind_ == Kind::I2c) s.Render(int(baud), text, unsigned(address), data);
  return s;
}

void SignalSource::Render(int baud, const std::string& text, unsigned address, const std::vector<uint8_t>& data) {
  auto& a = pattern_[0];
  auto& b = pattern_[1];
  if (kind_ == Kind::Uart) {
    // 8N1, least significant bit first, then one idle byte time.
    stepS_ = 1.0 / baud;
    for (unsigned char c : text) {
      a.push_back(false);
      for (int bit = 0; bit < 8; ++bit) a.push_back((c >> bit) & 1);
      a.push_back(true);
    }
    a.insert(a.end(), 10, true);
  } else {
    // Quarter-bit steps: SCL low for two, high for two; SDA changes a quarter
    // into the low half, so it never moves while SCL is high but for START
    // and STOP.
    stepS_ = kI2cBitS / 4;
    std::vector<bool> bits;
    const auto byte = [&](unsigned v) {
      for (int bit = 7; bit >= 0; --bit) bits.push_back((v >> bit) & 1);
      bits.push_back(false);  // the target acknowledges
    };
    byte(address << 1);  // write
    for (uint8_t d : data) byte(d);
    const auto put = [&](bool scl, bool sda) {
      a.push_back(scl);
      b.push_back(sda);
    };
    put(true, true);
    put(true, false);  // START
    bool sda = false;
    for (bool bit : bits) {
      put(false, sda);
      sda = bit;
      put(false, sda);
      put(true, sda);
      put(true, sda);
    }
    put(false, sda);
    put(false, false);
    put(true, false);
    put(true, true);  // STOP
    // Every millisecond, or every few when the write takes longer (with an
    // idle bit time at least between writes).
    const size_t perRepeat = size_t(std::lround(kI2cRepeatS / stepS_));
    const size_t steps = (a.size() + 4 + perRepeat - 1) / perRepeat * perRepeat;
    a.resize(steps, true);
    b.resize(steps, true);
  }
  for (int lane = 0; lane < lanes(); ++lane) {
    const auto& p = pattern_[lane];
    highFraction_[lane] = double(std::count(p.begin(), p.end(), true)) / double(p.size());
  }
}

double SignalSource::Period() const {
  switch (kind_) {
    case Kind::Dc:
      return 0;
    case Kind::Uart:
    case Kind::I2c:
      return stepS_ * double(pattern_[0].size());
    default:
      return 1 / freqHz_;
  }
}

double SignalSource::At(int lane, double t) const {
  const double amp = (highV_ - lowV_) / 2, mid = (highV_ + lowV_) / 2;
  const double cycles = t * freqHz_, ph = cycles - std::floor(cycles);
  switch (kind_) {
    case Kind::Sine:
      return mid + amp * std::sin(2 * std::numbers::pi * ph);
    case Kind::Square:
      return ph < duty_ / 100 ? highV_ : lowV_;
    case Kind::Triangle:
      return ph < 0.5 ? lowV_ + 4 * amp * ph : highV_ - 4 * amp * (ph - 0.5);
    case Kind::Dc:
      return lowV_;
    case Kind::Uart:
    case Kind::I2c: {
      const auto& p = pattern_[std::clamp(lane, 0, lanes() - 1)];
      // Rounded so that a sample time computed on the step grid lands in its own step.
      const double step = std::floor(t / stepS_ + 1e-9);
      const double n = double(p.size());
      const auto i = size_t(step - std::floor(step / n) * n);
      return p[std::min(i, p.size() - 1)] ? highV_ : lowV_;
    }
  }
  return 0;
}

double SignalSource::Mean(int lane) const {
  switch (kind_) {
    case Kind::Square:
      return lowV_ + (highV_ - lowV_) * duty_ / 100;
    case Kind::Uart:
    case Kind::I2c:
      return lowV_ + (highV_ - lowV_) * highFraction_[std::clamp(lane, 0, lanes() - 1)];
    default:
      return (lowV_ + highV_) / 2;
  }
}

bool AddProbe(const std::string& arg, Probes& probes, std::string& error) {
  const size_t eq = arg.find('=');
  const std::string ch = arg.substr(0, std::min(eq, arg.size()));
  if (eq == std::string::npos || (ch != "1" && ch != "2")) {
    error = "the channel comes first: 1=KIND… or 2=KIND…";
    return false;
  }
  auto source = SignalSource::Parse(arg.substr(eq + 1), error);
  if (!source) return false;
  const int first = ch == "1" ? 0 : 1;
  if (source->lanes() == 2 && first != 0) {
    error = "i2c is given for channel 1 (SCL on 1, SDA on 2)";
    return false;
  }
  auto shared = std::make_shared<const SignalSource>(std::move(*source));
  for (int lane = 0; lane < shared->lanes(); ++lane) {
    Probe& p = probes[size_t(first + lane)];
    if (p.source) {
      error = "channel " + std::to_string(first + lane + 1) + " has a signal already";
      return false;
    }
    p = Probe{shared, lane};
  }
  return true;
}

}  // namespace korvato::sim
