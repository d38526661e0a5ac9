#pragma once
// The instrument's register map: every address the desktop reads or writes,
// under the name used throughout the code. 32-bit values and floats take two
// registers, high word first. A register is one line of register_table.inc:
// its constant, the command line's name and kind and the simulator's spans
// all come from that line.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvato {

enum class RegisterKind { Word, Float };
enum class RegisterAccess { ReadOnly, ReadWrite, Command, Page };

struct RegisterEntry {
  std::string_view name;
  uint16_t address;
  RegisterKind kind;
  RegisterAccess access;
  uint16_t count;  // registers it spans
};

// One constant a register, under the name used throughout the code.
#define KORVATO_REGISTER(name, address, kind, access, count) inline constexpr uint16_t name = address;
#include "register_table.inc"
#undef KORVATO_REGISTER

// The same registers as a table, sorted by address, for the command line's
// names and the simulator's spans.
inline constexpr RegisterEntry kRegisterTable[] = {
#define KORVATO_REGISTER(name, address, kind, access, count) \
  {#name, address, RegisterKind::kind, RegisterAccess::access, count},
#include "register_table.inc"
#undef KORVATO_REGISTER
};

// The entry that starts at `address`, or null.
const RegisterEntry* RegisterStartingAt(uint16_t address);
// The entry whose span holds `address`, or null.
const RegisterEntry* RegisterHolding(uint16_t address);

inline constexpr uint8_t kSlaveAddress = 1;

// Waveform pages: k < kWavePageWindow from a page start.
inline constexpr uint16_t kWavePageWindow = 0x200;

// The CALIB_CTRL value that makes the instrument refill the calibration
// block with its computed defaults. It is the firmware's: the app reads it
// from its settings, and this is the default it and the simulator share.
inline constexpr uint16_t kCalibCtrlClose = 0;
inline constexpr uint16_t kCalibCtrlOpen = 1;
inline constexpr uint16_t kDefaultCalibInitGuard = 0x5AA5;
// Writes in this range are confirmed in the calibration log.
inline constexpr uint16_t kCalibLogFirst = 0xBFFF;
inline constexpr uint16_t kCalibLogLast = 0xC0DF;

// Coils.
inline constexpr uint16_t GPIO_OUT_D0 = 0;  // + n for line Dn
inline constexpr int kGpioLines = 10;

// Blocks read or written as a whole: start register and register count.
struct RegisterBlock {
  uint16_t start;
  uint16_t count;
};
inline constexpr RegisterBlock kMeasurementBlock{GPIO_LIVE_STATE, 24};
inline constexpr RegisterBlock kRawAdcBlock{CH1_ADC, 18};
inline constexpr RegisterBlock kWaveformBlock{DAC_WAVE_MODE, 10};
inline constexpr RegisterBlock kAcquisitionBlock{DSO_MODE, 16};
inline constexpr RegisterBlock kClockBlock{RTC_SET, 6};
inline constexpr RegisterBlock kCalibrationBlock{CALIB_CH1, 232};
inline constexpr RegisterBlock kIdentityBlock{NET_CPU_ID, 21};
inline constexpr RegisterBlock kNetworkBlock{NET_LOCAL_IP, 10};
inline constexpr uint16_t kWavePageRegisters = 512;

// Byte-count fields the decoder expects for each block reply.
inline constexpr uint8_t kMeasurementByteCount = 48;
inline constexpr uint8_t kRawAdcByteCount = 36;
inline constexpr uint8_t kCalibrationByteCount = 208;  // low 8 bits of 464
inline constexpr uint8_t kWavePageByteCount = 0;       // low 8 bits of 1024

// Values of SYS_CMD.
inline constexpr uint16_t kSysCmdReset = 1;
inline constexpr uint16_t kSysCmdEnterBoot = 2;

}  // namespace korvato
