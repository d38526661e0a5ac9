/*
 * Fills the calibration registers with nominal values and converts between raw and true values
 * along straight lines. A float record is one line through two points; a DAC record has four
 * points, of which DacValueFromCode picks two neighbours and hands them to TrueFromRaw.
 */
#include "calibration.h"

#include <cmath>

#include "link/acquisition_table.h"
#include "link/registers.h"
#include "register_file.h"

namespace korvato::sim {
namespace {

// Each float takes two registers, so a record fills eight, and a second one follows at reg + 8.
void PutRecord(RegisterFile& r, uint16_t reg, CalPoints p) {
  r.SetFloat(reg, p.x1);
  r.SetFloat(uint16_t(reg + 2), p.y1);
  r.SetFloat(uint16_t(reg + 4), p.x2);
  r.SetFloat(uint16_t(reg + 6), p.y2);
}

// The cast keeps the sign bits: -10000 is stored as 0xD8F0, and GetI16 reads it back as -10000.
void PutWords(RegisterFile& r, uint16_t reg, const int16_t (&w)[8]) {
  for (int i = 0; i < 8; ++i) r.Set(uint16_t(reg + i), uint16_t(w[i]));
}

}  // namespace

void LoadDefaultCalibration(RegisterFile& r) {
  // A 16-bit converter centred at 32768 spans each range's half-span.
  for (int range = 0; range < 8; ++range) {
    // Code 65535 is 32767 steps above the centre, one short of the full 32768, so a range value of
    // 10 gives y2 = 9.9997.
    CalPoints p{32768.0f, 0.0f, 65535.0f, float(kInputRanges[size_t(range)].value) * 32767.0f / 32768.0f};
    PutRecord(r, uint16_t(CALIB_CH1 + 8 * range), p);
    PutRecord(r, uint16_t(CALIB_CH2 + 8 * range), p);
  }
  PutRecord(r, CALIB_LOAD_VOLT, {0.0f, 0.0f, 4095.0f, 36.3f});
  PutRecord(r, CALIB_LOAD_CURR1, {0.0f, 0.0f, 2048.0f, 60.0f});
  // Starts at the point where the record before it ends, so the two segments join at code 2048.
  PutRecord(r, CALIB_LOAD_CURR1 + 8, {2048.0f, 60.0f, 4095.0f, 120.0f});
  PutRecord(r, CALIB_LOAD_CURR2, {0.0f, 0.0f, 2048.0f, 600.0f});
  PutRecord(r, CALIB_LOAD_CURR2 + 8, {2048.0f, 600.0f, 4095.0f, 1200.0f});
  PutRecord(r, CALIB_TVCC_VOLT, {0.0f, 0.0f, 4095.0f, 6.6f});
  PutRecord(r, CALIB_TVCC_CURR, {0.0f, 0.0f, 2048.0f, 250.0f});
  PutRecord(r, CALIB_TVCC_CURR + 8, {2048.0f, 250.0f, 4095.0f, 500.0f});
  PutRecord(r, CALIB_TVCC_SET, {400.0f, 1.0f, 3600.0f, 5.0f});
  PutWords(r, CALIB_DAC_VOLT, {0, -10000, 1024, -5000, 3072, 5000, 4095, 10000});
  PutWords(r, CALIB_DAC_CURR, {0, 0, 1024, 5000, 2048, 10000, 4095, 20000});
  PutRecord(r, CALIB_NTC, {1000.0f, 1.0f, 30000.0f, 100.0f});
  PutRecord(r, CALIB_NTC + 8, {30000.0f, 100.0f, 60000.0f, 200.0f});
}

CalPoints FloatRecord(const RegisterFile& r, uint16_t reg) {
  return {r.GetFloat(reg), r.GetFloat(uint16_t(reg + 2)), r.GetFloat(uint16_t(reg + 4)), r.GetFloat(uint16_t(reg + 6))};
}

double RawFromTrue(const CalPoints& p, double y) {
  double dy = double(p.y2) - p.y1;
  // A level line has no inverse, and registers may hold bits that read as infinity or NaN.
  if (!std::isfinite(dy) || std::fabs(dy) < 1e-12) return y;
  return p.x1 + (y - p.y1) * (double(p.x2) - p.x1) / dy;
}

double TrueFromRaw(const CalPoints& p, double x) {
  double dx = double(p.x2) - p.x1;
  if (!std::isfinite(dx) || std::fabs(dx) < 1e-12) return x;
  return p.y1 + (x - p.x1) * (double(p.y2) - p.y1) / dx;
}

double DacValueFromCode(const RegisterFile& r, uint16_t reg, double code) {
  // Piecewise linear through the four (code, value) points, extended at both ends.
  double xs[4], ys[4];
  for (int i = 0; i < 4; ++i) {
    xs[i] = r.GetI16(uint16_t(reg + 2 * i));
    ys[i] = r.GetI16(uint16_t(reg + 2 * i + 1));
  }
  // Stops at 2, the last of three segments. With the default voltage points, code 2048 falls in
  // segment 1: -5000 + 1024 * 10000 / 2048 = 0.
  int seg = 0;
  while (seg < 2 && code > xs[seg + 1]) ++seg;
  CalPoints p{float(xs[seg]), float(ys[seg]), float(xs[seg + 1]), float(ys[seg + 1])};
  return TrueFromRaw(p, code);
}

}  // namespace korvato::sim
