#pragma once
// The arithmetic of the calibration records, without widgets: the register
// words of a captured point and of the output records, the derivation of
// the oscilloscope's ranges 2 … 8 from range 1 and its 128-register write,
// and the texts "填充到编辑框" puts into the edits.
#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/instrument_state.h"

namespace korvato {

// Floats as register words, each high word first.
std::vector<uint16_t> FloatWords(std::span<const float> values);

// A captured point: x high, x low, y high, y low.
std::array<uint16_t, 4> PointWords(float x, float y);

// A value of a DAC record: truncated toward zero to a signed 16-bit word;
// nothing when it does not fit one (the record would hold another number).
std::optional<uint16_t> DacWord(double value);

// Ranges 2 … 8 of both channels from range 1: the same x, y divided by
// 2^(n-1) in single precision.
void CopyToOtherRanges(CalibrationCopy& copy);
// CH1_R1 … CH1_R8 then CH2_R1 … CH2_R8, for the write at CALIB_CH1.
std::vector<uint16_t> ChannelRangeWords(const CalibrationCopy& copy);
inline constexpr uint16_t kChannelRangeRegisters = 128;

struct EditText {
  const char* edit;  // objectName
  QString text;
};
// The edits "填充到编辑框" fills and their texts: the true values (y) of the
// input records, codes and measured values of the output records; floats
// with three decimals in `locale` (the TVCC codes with none), DAC words as
// decimal integers.
std::vector<EditText> FillTexts(const CalibrationCopy& copy, const QLocale& locale);

}  // namespace korvato
