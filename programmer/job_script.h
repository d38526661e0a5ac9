#pragma once
// The job script: a Lua program the instrument runs offline to program
// targets. It loads the device's own Lua file, the common libraries, defines
// config_chip1() with the task list and calls it.
#include <array>
#include <map>
#include <string>

#include "base/programmer_settings.h"

namespace korvato {

struct JobDataRow {
  bool enabled = false;    // CheckBoxDataEnableN
  std::string inputFile;   // full path of the source file (InputDataFileN)
  std::string address;     // EditDataAddressN
  std::string algorithm;   // ComboBoxDataAlgoN: a variable name or a quoted instrument path
  bool eraseChip = false;  // CheckBoxEraseChip_N
};

// Everything is UTF-8 text as the window's controls hold it.
struct JobInputs {
  std::string manufacturer;   // ComboBoxManufacturer, remarks included
  std::string series;         // ComboBoxSerial
  std::string device;         // ComboBoxDevice
  std::string deviceLuaFile;  // LabelDeviceLuaFileName
  std::string chipType;       // LabelDeviceType: "SWD" or "SWIM"
  std::array<JobDataRow, kDataRows> rows;
  std::string note;                 // EditNote1
  std::string tvcc;                 // EditTVCC
  int verifyMode = 0;               // ComboBoxVerifyMode index
  bool removeProtect = false;       // CheckBoxRemoveProtect
  bool resetAfterComplete = false;  // CheckBoxAtfterAuotReset
  int obMode = 0;                   // ComboBoxOB: 0 none, 1 unprotected value, 2 protected value
  std::string obAddress, obSecureOff, obSecureOn;
  int resetMode = 0;           // ComboBoxResetMode index
  std::string delay0, delay1;  // EditDelay0 (single), EditDelay1 (1-to-4)
  std::string resetDelay;      // EditSwdResetDelay
  bool rdpPowerOff = false;    // CheckBoxRdpPowerOff
  std::string powerOffTime1, powerOffTime2, powerOffTime3;
  // Not from the controls: the device file's algorithm variables with the
  // instrument paths they hold, and the application folder's Programmer/
  // tree, where copies of those images lie (empty: the data rows are not
  // checked against the images' memories).
  std::map<std::string, std::string> algorithmFiles;
  std::string programmerDir;
};

inline constexpr double kTvccMin = 1.2;  // volts
inline constexpr double kTvccMax = 5.0;
// The longest delay or power time a job may ask for, in ms, and the largest
// SWD clock delay step.
inline constexpr int kMaxJobTimeMs = 60000;
inline constexpr int kMaxSwdClockDelay = 1000;

// Checks what would make the script wrong or unsafe: the interface type,
// the values written unquoted, TVCC within kTvccMin … kTvccMax, times and
// delays whole and within their limits, the OB address hexadecimal, and each
// enabled row's file, address and algorithm. Returns the message, or empty when all is well.
std::string CheckJobInputs(const JobInputs& in);

struct JobScript {
  std::string bytes;  // code page 936, CR LF line ends
  std::string error;  // UTF-8; empty on success
};

// `dataNames[n]` is row n's file name in the output folder (enabled rows).
JobScript BuildJobScript(const JobInputs& in, const std::array<std::string, kDataRows>& dataNames);

}  // namespace korvato
