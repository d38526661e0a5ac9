/*
 * Parses option texts into a CaptureSetup. Labels are looked up in the acquisition tables
 * regardless of letter case, and a text that fits nothing throws UsageError. Parsers that take the
 * set-up change it as they go, so a throw can leave it partly altered. The rate must be set before
 * a time is parsed, because the time is multiplied by it. A count or a time also picks the depth
 * index, replacing one set earlier.
 */
#include "capture_setup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

#include "base/numbers.h"
#include "errors.h"
#include "link/acquisition_table.h"

namespace korvato::cli {
namespace {

// The command line offers the depths the page window holds.
constexpr std::span<const AcquisitionChoice> kDepths(kSampleDepths.data(), kReadableDepths);

// The cast is needed because toupper is undefined for a negative char, which the bytes of "µ" or
// "±" are where char is signed.
std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Gives the entry's own index field, not its position in the span, or -1 when no label matches.
int IndexIn(std::span<const AcquisitionChoice> table, const std::string& text) {
  for (const AcquisitionChoice& c : table)
    if (Upper(std::string(c.label)) == Upper(text)) return c.index;
  return -1;
}

std::string ListOf(std::span<const AcquisitionChoice> table) {
  std::string s;
  for (const AcquisitionChoice& c : table) s += (s.empty() ? "" : ", ") + std::string(c.label);
  return s;
}

// Empty pieces are kept: "1,,2" gives three parts, and an empty text gives one empty part. The
// callers reject an empty part as an unknown word, so a stray comma is reported and not ignored.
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

// The comparison is done in 64 bits before narrowing, so a huge number is refused and cannot wrap
// into the range.
int BoundedNumber(const std::string& text, int high, const std::string& what) {
  const auto v = ParseUnsigned(text);
  if (!v || *v > uint64_t(high)) throw UsageError(what + " wants 0 … " + std::to_string(high) + ", not '" + text + "'");
  return int(*v);
}

}  // namespace

double CaptureSetup::RateHz() const { return ChoiceAt(kSampleRates, acquisition.rateIndex).value; }

uint32_t CaptureSetup::Depth() const { return uint32_t(ChoiceAt(kSampleDepths, acquisition.depthIndex).value); }

// The namespace is spelled out because the bare name would find this member, which takes no
// argument.
std::array<uint16_t, 16> CaptureSetup::AcquisitionBlock() const { return korvato::AcquisitionBlock(acquisition); }

int ParseRate(const std::string& text) {
  int i = IndexIn(kSampleRates, text);
  if (i < 0) {
    // The rate in Hz as a plain number is the same choice.
    const auto hz = ParseUnsigned(text);
    for (const AcquisitionChoice& c : kSampleRates)
      if (hz && double(*hz) == c.value) i = c.index;
  }
  if (i < 0) throw UsageError("--rate: '" + text + "' is none of " + ListOf(kSampleRates));
  return i;
}

// Searches kDepths and not the full table, so a deeper entry is refused even though the table
// knows it. A plain count must equal a depth exactly; rounding up is left to KeepSamples.
int ParseDepth(const std::string& text) {
  int i = IndexIn(kDepths, text);
  if (i < 0) {
    const auto n = ParseUnsigned(text);
    for (const AcquisitionChoice& c : kDepths)
      if (n && double(*n) == c.value) i = c.index;
  }
  if (i < 0) throw UsageError("--depth: '" + text + "' is none of " + ListOf(kDepths));
  return i;
}

namespace {

void KeepSamples(uint64_t n, const std::string& what, CaptureSetup& s) {
  const uint64_t most = uint64_t(kDepths.back().value);
  // Zero has to be refused because rows == 0 means the whole depth. The upper bound also
  // guarantees that the search below stops inside kDepths.
  if (n == 0 || n > most)
    throw UsageError(what + " asks for " + std::to_string(n) + " samples a channel; the instrument takes 1 … " +
                     std::to_string(most));
  // Walks up from the smallest depth, which relies on the table ascending and on each position
  // being its index. For 3000 it stops at the first depth of at least 3000, while rows stays 3000
  // and so sets what is kept.
  int& depth = s.acquisition.depthIndex;
  depth = 0;
  while (kDepths[size_t(depth)].value < double(n)) ++depth;
  s.rows = uint32_t(n);
}

}  // namespace

void ParseSamples(const std::string& text, CaptureSetup& s) {
  const auto n = ParseSize(text);
  if (!n) throw UsageError("--samples: '" + text + "' is no count (3000, 2K …)");
  KeepSamples(*n, "--samples " + text, s);
}

// Time times rate, rounded up, gives the count: at 1 MHz, 500us is 500 samples and 500.3us is 501.
// The 1e-9 taken off first stops floating-point error from turning an exact 500 into 501.
void ParseTime(const std::string& text, CaptureSetup& s) {
  // "s" must stay last, since the other units end in it too: tried first, it would split "2ms"
  // into "2m" and "s", and the text would be refused.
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
    // Leaving the loop leads to the error below. `!(v > 0)` catches NaN as well as zero and
    // negatives, and the cap of 1e6 keeps the product small enough to convert to uint64_t.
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
  int i = IndexIn(kInputRanges, t);
  // Labels are tried first; only a single digit left over is taken as the index itself.
  if (i < 0 && t.size() == 1 && t[0] >= '0' && t[0] <= '7') i = t[0] - '0';
  if (i < 0) throw UsageError("range '" + text + "' is none of " + ListOf(kInputRanges) + " (or 0 … 7)");
  return i;
}

void ParseChannels(const std::string& text, CaptureSetup& setup) {
  AcquisitionSetup& s = setup.acquisition;
  // The option replaces the earlier choice instead of adding to it. Split yields at least one part
  // and an unknown part throws, so a normal return leaves at least one channel on.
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

void ParseTrigger(const std::string& text, CaptureSetup& setup) {
  AcquisitionSetup& s = setup.acquisition;
  // Words act from left to right on their own field: "rising,falling" ends as falling, and a
  // setting that is not named keeps its value.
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
