/*
 * Converts between calibration values and what the instrument or the window takes. Going out,
 * floats and DAC numbers become 16-bit register words, and range 1 of both channels is spread over
 * the other ranges and flattened for one block write. Coming back, a read block becomes a list of
 * edit names and texts. Nothing here keeps state; CopyToOtherRanges alters the copy it is handed.
 */
#include "calibration_records.h"

#include <bit>
#include <cmath>

#include "calibration_points.h"

namespace korvato {

// The bit pattern is split, not the value: 10.0 is 0x41200000 and becomes 0x4120, 0x0000. An empty
// span gives an empty vector.
std::vector<uint16_t> FloatWords(std::span<const float> values) {
  std::vector<uint16_t> words;
  words.reserve(2 * values.size());
  for (float v : values) {
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    words.push_back(uint16_t(bits >> 16));
    words.push_back(uint16_t(bits));
  }
  return words;
}

std::array<uint16_t, 4> PointWords(float x, float y) {
  const float xy[] = {x, y};
  const auto w = FloatWords(xy);
  return {w[0], w[1], w[2], w[3]};
}

std::optional<uint16_t> DacWord(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double t = std::trunc(value);
  // The check comes before the cast because converting an out-of-range double to an integer is
  // undefined. It tests the truncated value, so 32767.9 still passes as 32767, and -1 becomes
  // 0xFFFF.
  if (t < -32768 || t > 32767) return std::nullopt;
  return uint16_t(int16_t(t));
}

void CopyToOtherRanges(CalibrationCopy& copy) {
  for (auto* ranges : {&copy.ch1, &copy.ch2}) {
    // A record is x1, y1, x2, y2. With y2 = 10, range 2 gets 5 and range 8 gets 10 / 128 =
    // 0.078125.
    const CalibRecord first = (*ranges)[0];
    for (int n = 2; n <= 8; ++n) {
      const float divisor = float(1 << (n - 1));
      (*ranges)[n - 1] = {first[0], first[1] / divisor, first[2], first[3] / divisor};
    }
  }
}

std::vector<uint16_t> ChannelRangeWords(const CalibrationCopy& copy) {
  std::vector<float> values;
  // 2 channels × 8 ranges × 4 floats make 64 values, hence 128 words.
  values.reserve(kChannelRangeRegisters / 2);
  for (const auto* ranges : {&copy.ch1, &copy.ch2})
    for (const CalibRecord& r : *ranges) values.insert(values.end(), r.begin(), r.end());
  return FloatWords(values);
}

std::vector<EditText> FillTexts(const CalibrationCopy& c, const QLocale& locale) {
  QLocale loc = locale;
  // Without this, 1200 would come out as "1,200.000" in some locales.
  loc.setNumberOptions(QLocale::OmitGroupSeparator);
  std::vector<EditText> out;
  auto fixed = [&](const char* edit, float v, int decimals = 3) {
    out.push_back({edit, loc.toString(double(v), 'f', decimals)});
  };
  // The true values of a two-point record: y1, y2.
  auto trueValues = [&](const char* edit1, const char* edit2, const CalibRecord& r) {
    fixed(edit1, r[1]);
    fixed(edit2, r[3]);
  };
  trueValues("EditCH1Volt_X1", "EditCH1Volt_X2", c.ch1[0]);
  trueValues("EditCH2Volt_X1", "EditCH2Volt_X2", c.ch2[0]);
  trueValues("EditLoadVolt1", "EditLoadVolt2", c.loadVolt);
  trueValues("EditLoadCurr1_X1", "EditLoadCurr1_X2", c.loadCurr1[0]);
  // Element 0 of a four-point record holds points 1 and 2, element 1 points 3 and 4.
  trueValues("EditLoadCurr1_X3", "EditLoadCurr1_X4", c.loadCurr1[1]);
  trueValues("EditLoadCurr2_X1", "EditLoadCurr2_X2", c.loadCurr2[0]);
  trueValues("EditLoadCurr2_X3", "EditLoadCurr2_X4", c.loadCurr2[1]);
  trueValues("EditTVCCVolt1", "EditTVCCVolt2", c.tvccVolt);
  trueValues("EditTVCCCurr_X1", "EditTVCCCurr_X2", c.tvccCurr[0]);
  trueValues("EditTVCCCurr_X3", "EditTVCCCurr_X4", c.tvccCurr[1]);
  trueValues("EditNTCRes1", "EditNTCRes2", c.ntcRes[0]);
  trueValues("EditNTCRes3", "EditNTCRes4", c.ntcRes[1]);
  // The output groups: codes and measured values, point by point.
  const auto& tvcc = kOutputGroups[0].points;
  for (size_t i = 0; i < tvcc.size(); ++i) {
    fixed(tvcc[i].codeEdit, c.tvccSet[2 * i], 0);
    fixed(tvcc[i].measuredEdit, c.tvccSet[2 * i + 1]);
  }
  // The group number selects both the table entry and the matching record, so the two must stay in
  // step.
  for (int g = 1; g <= 2; ++g) {
    const auto& words = g == 1 ? c.dac10V : c.dac20mA;
    const auto& points = kOutputGroups[g].points;
    for (size_t i = 0; i < points.size(); ++i) {
      out.push_back({points[i].codeEdit, QString::number(words[2 * i])});
      out.push_back({points[i].measuredEdit, QString::number(words[2 * i + 1])});
    }
  }
  return out;
}

}  // namespace korvato
