#pragma once
// The calibration block: its theoretical defaults and the linear maps between
// raw readings (or output codes) and true values that the records describe.
#include <cstdint>

namespace korvato::sim {

class RegisterFile;

// Fills 0xC000 ... 0xC0E7 with the values computed from the nominal circuit.
void LoadDefaultCalibration(RegisterFile& regs);

// Record of two points (x1, y1, x2, y2) as floats at `reg` ... reg+7.
struct CalPoints {
  float x1, y1, x2, y2;
};
CalPoints FloatRecord(const RegisterFile& regs, uint16_t reg);

// True value -> raw reading, and back; a degenerate record gives the input.
double RawFromTrue(const CalPoints& p, double y);
double TrueFromRaw(const CalPoints& p, double x);

// The signed 16-bit point pairs of the DAC records (4 points): code -> value.
double DacValueFromCode(const RegisterFile& regs, uint16_t reg, double code);

}  // namespace korvato::sim
