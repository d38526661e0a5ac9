#include "calibration_block.h"

#include <cstdio>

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

std::string Format(const char* fmt, const CalibRecord& r) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, double(r[0]), double(r[1]), double(r[2]), double(r[3]));
  return buf;
}

std::string Words(const char* head, const std::array<int16_t, 8>& w) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s%6d,%6d,%6d,%6d,%6d,%6d,%6d,%6d", head, w[0], w[1], w[2], w[3], w[4], w[5], w[6],
                w[7]);
  return buf;
}

constexpr const char* kValues = "%12.3f,%12.3f,%12.3f,%12.3f";

std::string Line(const std::string& head, const CalibRecord& r) { return Format((head + kValues).c_str(), r); }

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

std::vector<std::string> CalibrationReport(const CalibrationCopy& c) {
  std::vector<std::string> out;
  out.push_back("-----------------------------------");
  out.push_back("读校准参数成功");
  out.push_back("                x1(adc)      y1(模拟量)   x2(adc)      y2(模拟量)");
  for (int ch = 1; ch <= 2; ++ch) {
    const auto& ranges = ch == 1 ? c.ch1 : c.ch2;
    for (int r = 0; r < 8; ++r) {
      char head[32];
      std::snprintf(head, sizeof head, "CH%d_R%d    = ", ch, r + 1);
      out.push_back(Line(head, ranges[r]));
    }
    out.push_back("");
  }
  const std::string cont = "            ";  // twelve blanks
  out.push_back(Line("LoadVolt  = ", c.loadVolt));
  out.push_back(Line("LoadCurr1 = ", c.loadCurr1[0]));
  out.push_back(Line(cont, c.loadCurr1[1]));
  out.push_back(Line("LoadCurr2 = ", c.loadCurr2[0]));
  out.push_back(Line(cont, c.loadCurr2[1]));
  out.push_back(Line("TVCCVolt  = ", c.tvccVolt));
  out.push_back(Line("TVCCCurr  = ", c.tvccCurr[0]));
  out.push_back(Line("          = ", c.tvccCurr[1]));
  out.push_back("");
  out.push_back(Line("TVCCSet   = ", c.tvccSet));
  out.push_back("");
  out.push_back(Words("Dac10V  = ", c.dac10V));
  out.push_back(Words("Dac20mA = ", c.dac20mA));
  out.push_back("");
  out.push_back(Line("NtcRes    = ", c.ntcRes[0]));
  out.push_back(Line(cont, c.ntcRes[1]));
  out.push_back("");
  return out;
}

}  // namespace korvato
