#include "calibration_block.h"

#include "bytes.h"

namespace korvato {
namespace {

// Register offsets from 0xC000, two bytes a register.
void ReadRecord(const uint8_t* data, unsigned reg, CalibRecord& r) {
  for (int i = 0; i < 4; ++i) r[i] = GetFloat(data + 2 * (reg + 2 * i));
}

void ReadWords(const uint8_t* data, unsigned reg, std::array<int16_t, 8>& w) {
  for (int i = 0; i < 8; ++i) w[i] = int16_t(GetU16(data + 2 * (reg + i)));
}

}  // namespace

void DecodeCalibrationBlock(const uint8_t* data, CalibrationCopy& c) {
  for (unsigned r = 0; r < 8; ++r) {
    ReadRecord(data, 8 * r, c.ch1[r]);
    ReadRecord(data, 0x40 + 8 * r, c.ch2[r]);
  }
  ReadRecord(data, 0x80, c.loadVolt);
  ReadRecord(data, 0x88, c.loadCurr1[0]);
  ReadRecord(data, 0x90, c.loadCurr1[1]);
  ReadRecord(data, 0x98, c.loadCurr2[0]);
  ReadRecord(data, 0xA0, c.loadCurr2[1]);
  ReadRecord(data, 0xA8, c.tvccVolt);
  ReadRecord(data, 0xB0, c.tvccCurr[0]);
  ReadRecord(data, 0xB8, c.tvccCurr[1]);
  ReadRecord(data, 0xC0, c.tvccSet);
  ReadWords(data, 0xC8, c.dac10V);
  ReadWords(data, 0xD0, c.dac20mA);
  ReadRecord(data, 0xD8, c.ntcRes[0]);
  ReadRecord(data, 0xE0, c.ntcRes[1]);
}

}  // namespace korvato
