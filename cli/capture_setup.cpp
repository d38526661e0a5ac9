#include "capture_setup.h"

#include "link/instrument_blocks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/numbers.h"
#include "errors.h"

namespace korvato::cli {
namespace {

constexpr const char* kRates[] = {"100", "200",  "500",  "1K",   "2K", "5K", "10K", "20K",
                                  "50K", "100K", "200K", "500K", "1M", "2M", "5M"};
constexpr double kRateHz[] = {100, 200, 500, 1e3, 2e3, 5e3, 10e3, 20e3, 50e3, 100e3, 200e3, 500e3, 1e6, 2e6, 5e6};
// Depths the page window holds: 0x200 pages of 256 samples a channel.
constexpr const char* kDepths[] = {"1K", "2K", "4K", "8K", "16K", "32K", "64K", "128K"};
constexpr const char* kRanges[] = {"13.8V", "6.4V", "3.2V", "1.6V", "800mV", "400mV", "200mV", "100mV"};

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

template <size_t N>
int IndexIn(const char* const (&table)[N], const std::string& text) {
  for (size_t i = 0; i < N; ++i)
    if (Upper(table[i]) == Upper(text)) return int(i);
  return -1;
}

template <size_t N>
std::string ListOf(const char* const (&table)[N]) {
  std::string s;
  for (const char* t : table) s += (s.empty() ? "" : ", ") + std::string(t);
  return s;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = text.find(',', i);
    if (j == std::string::npos) j = text.size();
    parts.push_back(text.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

int BoundedNumber(const std::string& text, int high, const std::string& what) {
  const auto v = ParseUnsigned(text);
  if (!v || *v > uint64_t(high)) throw UsageError(what + " wants 0 … " + std::to_string(high) + ", not '" + text + "'");
  return int(*v);
}

}  // namespace

double CaptureSetup::RateHz() const { return kRateHz[rateIndex]; }

std::array<uint16_t, 16> CaptureSetup::AcquisitionBlock() const {
  AcquisitionSetup a;
  a.gain[0] = gain[0];
  a.gain[1] = gain[1];
  a.rateIndex = rateIndex;
  a.depthIndex = depthIndex;
  a.trigLevel = trigLevel;
  a.trigPos = trigPos;
  a.trigMode = trigMode;
  a.trigChan = trigChan;
  a.trigEdge = trigEdge;
  a.ch1 = ch1;
  a.ch2 = ch2;
  return korvato::AcquisitionBlock(a);
}

int ParseRate(const std::string& text) {
  int i = IndexIn(kRates, text);
  if (i < 0) {
    // The rate in Hz as a plain number is the same choice.
    const auto hz = ParseUnsigned(text);
    for (size_t k = 0; hz && k < std::size(kRateHz); ++k)
      if (double(*hz) == kRateHz[k]) i = int(k);
  }
  if (i < 0) throw UsageError("--rate: '" + text + "' is none of " + ListOf(kRates));
  return i;
}

int ParseDepth(const std::string& text) {
  int i = IndexIn(kDepths, text);
  if (i < 0) {
    const auto n = ParseUnsigned(text);
    for (int k = 0; n && k < int(std::size(kDepths)); ++k)
      if (*n == (1024u << k)) i = k;
  }
  if (i < 0) throw UsageError("--depth: '" + text + "' is none of " + ListOf(kDepths));
  return i;
}

namespace {

void KeepSamples(uint64_t n, const std::string& what, CaptureSetup& s) {
  const uint64_t most = 1024u << (std::size(kDepths) - 1);
  if (n == 0 || n > most)
    throw UsageError(what + " asks for " + std::to_string(n) + " samples a channel; the instrument takes 1 … " +
                     std::to_string(most));
  s.depthIndex = 0;
  while ((1024u << s.depthIndex) < n) ++s.depthIndex;
  s.rows = uint32_t(n);
}

}  // namespace

void ParseSamples(const std::string& text, CaptureSetup& s) {
  const auto n = ParseSize(text);
  if (!n) throw UsageError("--samples: '" + text + "' is no count (3000, 2K …)");
  KeepSamples(*n, "--samples " + text, s);
}

void ParseTime(const std::string& text, CaptureSetup& s) {
  static const struct {
    const char* unit;
    double seconds;
  } kUnits[] = {{"ns", 1e-9}, {"us", 1e-6}, {"µs", 1e-6}, {"ms", 1e-3}, {"s", 1}};
  for (const auto& u : kUnits) {
    const std::string unit = u.unit;
    if (text.size() <= unit.size() || text.compare(text.size() - unit.size(), unit.size(), unit) != 0) continue;
    const std::string number = text.substr(0, text.size() - unit.size());
    char* end = nullptr;
    const double v = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size() || !(v > 0) || v > 1e6) break;
    // A sample more rather than a piece of the time asked for missing.
    KeepSamples(uint64_t(std::ceil(v * u.seconds * s.RateHz() - 1e-9)), "--time " + text, s);
    return;
  }
  throw UsageError("--time: '" + text + "' is no time (500us, 2ms, 1.5s …)");
}

int ParseRange(const std::string& text) {
  std::string t = text;
  if (t.rfind("±", 0) == 0) t = t.substr(std::string("±").size());
  if (t.rfind("+-", 0) == 0) t = t.substr(2);
  int i = IndexIn(kRanges, t);
  if (i < 0 && t.size() == 1 && t[0] >= '0' && t[0] <= '7') i = t[0] - '0';
  if (i < 0) throw UsageError("range '" + text + "' is none of " + ListOf(kRanges) + " (or 0 … 7)");
  return i;
}

void ParseChannels(const std::string& text, CaptureSetup& s) {
  s.ch1 = s.ch2 = false;
  for (const std::string& p : Split(text)) {
    const std::string u = Upper(p);
    if (u == "1" || u == "CH1")
      s.ch1 = true;
    else if (u == "2" || u == "CH2")
      s.ch2 = true;
    else
      throw UsageError("--ch: '" + p + "' is no channel (1, 2 or 1,2)");
  }
}

void ParseTrigger(const std::string& text, CaptureSetup& s) {
  for (const std::string& p : Split(text)) {
    const std::string u = Upper(p);
    if (u == "CH1" || u == "CH2")
      s.trigChan = u == "CH2";
    else if (u == "FALLING" || u == "RISING")
      s.trigEdge = u == "RISING";
    else if (u == "AUTO")
      s.trigMode = 0;
    else if (u == "NORMAL")
      s.trigMode = 1;
    else if (u == "SINGLE")
      s.trigMode = 2;
    else if (u.rfind("LEVEL=", 0) == 0)
      s.trigLevel = BoundedNumber(p.substr(6), 65535, "trigger level");
    else if (u.rfind("POS=", 0) == 0)
      s.trigPos = BoundedNumber(p.substr(4), 100, "trigger position");
    else
      throw UsageError("--trigger: '" + p +
                       "' is none of ch1, ch2, rising, falling, auto, normal, single, level=0…65535, pos=0…100");
  }
}

}  // namespace korvato::cli
