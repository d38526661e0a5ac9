#pragma once
// What each control of the calibration window stands for: the input points
// (which raw reading, which edit, which registers, which log line) and the
// output groups (codes, set buttons, measured values, record). The window
// builds its rows from these tables; the texts are marked for translation
// in the window's context and translated where they are shown.
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <span>

#include "link/events.h"

namespace korvato {

inline constexpr char kCalibContext[] = "korvato::TFormCalib";

// Which raw reading (CH1_ADC … NTC_ADC) a point takes.
enum class RawInput : uint8_t { Ch1 = 0, Ch2, LoadVolt, LoadCurr, TvccVolt, TvccCurr, Ntc };
constexpr float RawAdc::*RawReading(RawInput input) {
  constexpr float RawAdc::*kFields[] = {&RawAdc::ch1,      &RawAdc::ch2,      &RawAdc::loadVolt, &RawAdc::loadCurr,
                                        &RawAdc::tvccVolt, &RawAdc::tvccCurr, &RawAdc::ntc};
  return kFields[size_t(input)];
}

struct InputRow {
  const char* caption;  // the row's label, with its unit
};

// One point of an input row: x is the latest raw reading of `input`, y the
// true value typed into `edit`; both go as floats to `reg` … reg+3.
struct CapturePoint {
  int row;              // index into kInputRows
  const char* button;   // objectName
  const char* caption;  // the button's caption
  const char* edit;     // objectName of the true-value edit
  const char* initial;  // its initial text
  RawInput input;
  uint16_t reg;
  const char* line;  // the log line: %1 = x, %2 = y
};

extern const std::array<InputRow, 8> kInputRows;
extern const std::array<CapturePoint, 24> kCapturePoints;

struct OutputPoint {
  const char* codeEdit;
  const char* codeInitial;
  const char* setButton;
  const char* measuredEdit;
  const char* measuredInitial;
};

// An output group: "set" buttons write a point's code to `setReg`; "写入"
// writes the group's record of all points (x1, y1, x2, y2, …) at `record`.
struct OutputGroup {
  const char* codeCaption;
  const char* measuredCaption;
  const char* setCaption;  // the set buttons' caption
  uint16_t setReg;
  uint16_t record;
  bool floats;  // the record holds floats; else signed 16-bit words
  const char* writeButton;
  std::span<const OutputPoint> points;
};

extern const std::array<OutputGroup, 3> kOutputGroups;

// The caption of the n-th point of an output group, n from 1 ("第1点").
extern const std::array<const char*, 4> kPointCaptions;

}  // namespace korvato
