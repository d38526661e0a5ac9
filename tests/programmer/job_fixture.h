/*
 * Supplies a filled-in job with enabled data rows at indexes 0 and 2 and a disabled one at 5, plus
 * the output names that belong to the two enabled rows. Changing a value that reaches the script
 * also means changing the golden file.
 */
#pragma once
// The fixture job of the golden script (tests and benchmark).
#include <fstream>
#include <iterator>
#include <string>

#include "programmer/job_script.h"

namespace korvato::test {

inline const std::string kFixtures = KORVATO_PROG_FIXTURES;

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline JobInputs fixtureJob() {
  JobInputs in;
  in.manufacturer = "ST(意法半导体)";
  in.series = "STM32F0";
  in.device = "STM32F030C8";
  in.deviceLuaFile = "STM32F0XX.lua";
  in.chipType = "SWD";
  in.rows[0] = {true, kFixtures + "/fw.bin", "0x08000000", "AlgoFile_FLASH", false};
  // The target differs from the file's own start, 0x08010000, so generating this job logs a note.
  // The algorithm is a quoted path, unlike the variable name in row 0.
  in.rows[2] = {true, kFixtures + "/boot.hex", "0x0801ABCD", "\"0:/KORVATO/Programmer/Algo/X.FLM\"", true};
  in.rows[5] = {false, kFixtures + "/missing.bin", "oops", "", false};  // disabled: ignored
  in.note = "量产 v1.0";
  in.tvcc = "3.3";
  in.verifyMode = 2;
  in.removeProtect = true;
  in.resetAfterComplete = true;
  in.obMode = 2;
  in.obAddress = "0x1FFFF800";
  in.obSecureOff = "0xAA";
  in.obSecureOn = "0xBB";
  in.resetMode = 1;
  in.delay0 = "0";
  in.delay1 = "5";
  in.resetDelay = "20";
  in.rdpPowerOff = true;
  in.powerOffTime1 = "0";
  in.powerOffTime2 = "100";
  in.powerOffTime3 = "20";
  return in;
}

// Keep in step with fixtureJob(): boot.hex is written out as a flat image, hence boot.bin.
inline std::array<std::string, kDataRows> fixtureNames() {
  std::array<std::string, kDataRows> names;
  names[0] = "fw.bin";
  names[2] = "boot.bin";
  return names;
}

}  // namespace korvato::test
