#pragma once
// A job definition kept as an ini file, with the programmer window's fields
// as keys, so a production line can keep it in version control:
//
//   [Job]   Manufacturer, Serial, Device, DeviceLuaFileName, DeviceType,
//           Note, TVCC, VerifyMode, RemoveProtect, AfterAutoReset, OB,
//           OBAddr, SecureOff, SecureOn, ResetMode, Delay0, Delay1,
//           SwdResetDelay, RdpPowerOff, PowerOffTime1 … 3, OutputFileName
//   [Data1] … [Data10]   Enable, File, Address, Algo, EraseChip
//
// Text is UTF-8; data files are named relative to the ini file's folder. A
// ';' or '#' that follows a space or a tab starts a comment on any line.
#include <string>

#include "programmer/job_script.h"

namespace korvato::cli {

struct JobConfig {
  JobInputs inputs;
  std::string outputName;  // the script's name without ".lua"
};

// Throws UsageError naming the file, the key and what it accepts.
JobConfig LoadJobConfig(const std::string& iniPath);

}  // namespace korvato::cli
