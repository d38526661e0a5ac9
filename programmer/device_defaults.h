#pragma once
// Device defaults: a device's Lua file runs in a fresh desktop Lua state,
// then "config_cpu()" and "pc_default()"; the globals it leaves behind fill
// the programmer window. The record says what each control gets.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvato {

class DesktopLua;

inline constexpr int kAlgoListMax = 20;

struct DeviceDefaults {
  // Empty optional: the variable was missing or no string; leave the box as it is.
  std::optional<std::string> obAddress;    // EditOBAddr
  std::optional<std::string> obSecureOff;  // EditSecureOff
  std::optional<std::string> obSecureOn;   // EditSecureOn
  // "0x%08X" for the ten row addresses and EditReadAddr; empty optional: unchanged.
  std::optional<std::string> flashAddress;
  std::string chipType;  // LabelDeviceType: "SWD" or "SWIM"; empty when missing
  std::string notePc;    // LabelPCNote

  bool autoRemoveProtect = false;  // CheckBoxRemoveProtect
  int64_t verifyMode = 1;          // ComboBoxVerifyMode index
  bool removeRdpPowerOff = false;  // CheckBoxRdpPowerOff
  int64_t powerOffTime1 = 0;
  int64_t powerOffTime2 = 100;
  int64_t powerOffTime3 = 20;
  int64_t swdClockDelay0 = 0;  // EditDelay0
  int64_t swdClockDelay1 = 0;  // EditDelay1
  int64_t swdResetDelay = 20;  // EditSwdResetDelay
  int64_t resetMode = 0;       // ComboBoxResetMode index
  bool eraseChipMode = true;   // CheckBoxEraseChip_1

  // The algorithm boxes' items, all ten the same; the first is selected.
  std::vector<std::string> algorithms;
  // Each of those with the instrument path the device file gives it.
  std::map<std::string, std::string> algorithmFiles;
  // A chunk of the file ended at a limit of the state.
  bool stopped = false;
};

// Re-creates `lua`'s state, runs the device file and reads the defaults.
// Log lines (file errors, Lua errors, "脚本错误 …") go to lua.output().
// `deviceFile` is a desktop path (UTF-8). Returns nothing only when the
// state is busy running a chunk and cannot be re-created.
std::optional<DeviceDefaults> LoadDeviceDefaults(DesktopLua& lua, const std::string& deviceFile);

// Reads the defaults from the globals of a state the device file has run in;
// a missing global's line names `file`, the device file's name.
DeviceDefaults ReadDeviceDefaults(DesktopLua& lua, const std::string& file);

// EditOutFileName after a device was chosen.
std::string DefaultOutputFileName(const std::string& device);

}  // namespace korvato
