/*
 * Maps a value's place in the measurement or raw block to the label that shows it and to the text
 * it gets. An index outside the tables gives an empty name or text instead of a read past the end.
 */
#include "measurement_text.h"

#include <iterator>

namespace korvato {
namespace {

// Row i must describe the same field as kShownReading[i] in the header, because one index picks
// the field there and the label and format here.
constexpr struct {
  const char* label;
  const char* format;
} kReadings[kShownReadings] = {
    {"LabelCH1_Volt", "%8.3fV"},   {"LabelCH2_Volt", "%8.3fV"},  {"LabelLoad_Volt", "%8.2fV"},
    {"LabelLoad_Curr", "%8.2fmA"}, {"LabelTVCC_Volt", "%8.3fV"}, {"LabelTVCC_Curr", "%8.3fmA"},
    {"LabelNTC_Res", "%8.3fKΩ"},   {"LabelNTC_Temp", "%8.2f℃"},
};

// Same order as kShownRaw. A missing entry would still compile and leave a null name at the end.
constexpr const char* kRaw[kShownRawValues] = {"LabelCH1_Adc",       "LabelCH2_Adc",       "LabelLoad_Volt_Adc",
                                               "LabelLoad_Curr_Adc", "LabelTVCC_Volt_Adc", "LabelTVCC_Curr_Adc",
                                               "LabelNTC_Adc"};

// A negative zero shows as "0.0", not "-0.0".
double Shown(float v) { return v == 0 ? 0.0 : double(v); }

}  // namespace

const char* ReadingLabel(int index) { return index >= 0 && index < kShownReadings ? kReadings[index].label : ""; }

const char* RawLabel(int index) { return index >= 0 && index < kShownRawValues ? kRaw[index] : ""; }

QString ReadingText(int index, float value) {
  if (index < 0 || index >= kShownReadings) return {};
  return QString::asprintf(kReadings[index].format, Shown(value));
}

QString RawText(float value) { return QString::asprintf("%8.1f", Shown(value)); }

}  // namespace korvato
