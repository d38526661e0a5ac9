#pragma once
// How the readings column shows a value: the formats of its labels, by the
// value's place in the measurement and raw blocks.
#include <QString>

#include "link/events.h"

namespace korvato {

// The measurement block's readings shown on the column, in its order.
inline constexpr int kShownReadings = 8;
// The raw converter values shown on the column, in the raw block's order.
inline constexpr int kShownRawValues = 7;

// The field each of them shows.
inline constexpr float Measurements::*kShownReading[kShownReadings] = {
    &Measurements::ch1Volt,  &Measurements::ch2Volt,  &Measurements::loadVolt, &Measurements::loadCurr,
    &Measurements::tvccVolt, &Measurements::tvccCurr, &Measurements::ntcRes,   &Measurements::ntcTemp};
inline constexpr float RawAdc::*kShownRaw[kShownRawValues] = {&RawAdc::ch1,      &RawAdc::ch2,      &RawAdc::loadVolt,
                                                              &RawAdc::loadCurr, &RawAdc::tvccVolt, &RawAdc::tvccCurr,
                                                              &RawAdc::ntc};

// The objectName of the label of reading `index` (0 … kShownReadings-1)
// and of raw value `index` (0 … kShownRawValues-1).
const char* ReadingLabel(int index);
const char* RawLabel(int index);

// "   1.234V", "  150.25mA", "  10.000KΩ", "   25.50℃" …
QString ReadingText(int index, float value);
// "     1.0"
QString RawText(float value);

}  // namespace korvato
