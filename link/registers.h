#pragma once
// The instrument's register map: every address the desktop reads or writes,
// under the name used throughout the code. 32-bit values and floats take two
// registers, high word first.
#include <cstdint>

namespace korvato {

inline constexpr uint8_t kSlaveAddress = 1;

// Measurement block (read 24 from 0x0008).
inline constexpr uint16_t GPIO_LIVE_STATE = 0x0008;
inline constexpr uint16_t MEAS_WORD_09 = 0x0009;
inline constexpr uint16_t GPIO_OUT_STATE = 0x000A;
inline constexpr uint16_t MEAS_WORD_0B = 0x000B;
inline constexpr uint16_t CH1_VOLT = 0x000C;
inline constexpr uint16_t CH2_VOLT = 0x000E;
inline constexpr uint16_t LOAD_VOLT = 0x0010;
inline constexpr uint16_t LOAD_CURR = 0x0012;
inline constexpr uint16_t TVCC_VOLT = 0x0014;
inline constexpr uint16_t TVCC_CURR = 0x0016;
inline constexpr uint16_t NTC_RES = 0x0018;
inline constexpr uint16_t NTC_TEMP = 0x001A;
inline constexpr uint16_t MEAS_FLOAT_1C = 0x001C;
inline constexpr uint16_t MEAS_FLOAT_1E = 0x001E;

// Raw ADC block (read 18 from 0x0040).
inline constexpr uint16_t CH1_ADC = 0x0040;
inline constexpr uint16_t CH2_ADC = 0x0042;
inline constexpr uint16_t LOAD_VOLT_ADC = 0x0044;
inline constexpr uint16_t LOAD_CURR_ADC = 0x0046;
inline constexpr uint16_t TVCC_VOLT_ADC = 0x0048;
inline constexpr uint16_t TVCC_CURR_ADC = 0x004A;
inline constexpr uint16_t NTC_ADC = 0x004C;
inline constexpr uint16_t ADC_FLOAT_4E = 0x004E;
inline constexpr uint16_t ADC_FLOAT_50 = 0x0050;

// DC outputs and target supply.
inline constexpr uint16_t DAC_VOLT_RAW = 0x0080;
inline constexpr uint16_t DAC_VOLT_MV = 0x0081;
inline constexpr uint16_t DAC_CURR_RAW = 0x0082;
inline constexpr uint16_t DAC_CURR_UA = 0x0083;
inline constexpr uint16_t TVCC_RAW = 0x0084;
inline constexpr uint16_t TVCC_SET_MV = 0x0085;

// Waveform block (write 10 from 0x0100).
inline constexpr uint16_t DAC_WAVE_MODE = 0x0100;
inline constexpr uint16_t DAC_WAVE_TYPE = 0x0101;
inline constexpr uint16_t DAC_WAVE_LOW_MV = 0x0102;
inline constexpr uint16_t DAC_WAVE_HIGH_MV = 0x0103;
inline constexpr uint16_t DAC_WAVE_FREQ = 0x0104;
inline constexpr uint16_t DAC_WAVE_DUTY = 0x0106;
inline constexpr uint16_t DAC_WAVE_COUNT = 0x0107;
inline constexpr uint16_t DAC_WAVE_ON = 0x0109;

inline constexpr uint16_t GPIO_DIR_D0 = 0x0140;  // + n for line Dn
inline constexpr uint16_t RTC_SET = 0x0180;      // clock block

// Acquisition block (write 16 from 0x01FF).
inline constexpr uint16_t DSO_MODE = 0x01FF;
inline constexpr uint16_t CH1_COUPLING = 0x0200;
inline constexpr uint16_t CH2_COUPLING = 0x0201;
inline constexpr uint16_t CH1_GAIN = 0x0202;
inline constexpr uint16_t CH2_GAIN = 0x0203;
inline constexpr uint16_t DSO_REG_0204 = 0x0204;
inline constexpr uint16_t DSO_REG_0205 = 0x0205;
inline constexpr uint16_t DSO_SAMPLE_RATE = 0x0206;
inline constexpr uint16_t DSO_SAMPLE_SIZE = 0x0207;
inline constexpr uint16_t DSO_TRIG_LEVEL = 0x0208;
inline constexpr uint16_t DSO_TRIG_POS = 0x0209;
inline constexpr uint16_t DSO_TRIG_MODE = 0x020A;
inline constexpr uint16_t DSO_TRIG_CHAN = 0x020B;
inline constexpr uint16_t DSO_TRIG_EDGE = 0x020C;
inline constexpr uint16_t DSO_CHAN_ENABLE = 0x020D;
inline constexpr uint16_t DSO_RUN = 0x020E;
inline constexpr uint16_t CURR_GAIN = 0x0211;
inline constexpr uint16_t DSO_CAPTURE_REQ = 0x021C;

// Waveform pages: 512 registers (256 floats) each, k < kWavePageWindow.
inline constexpr uint16_t CH1_WAVE_PAGE = 0x2000;
inline constexpr uint16_t CH2_WAVE_PAGE = 0x4000;
inline constexpr uint16_t kWavePageWindow = 0x200;

// Calibration.
inline constexpr uint16_t CALIB_CTRL = 0xBFFF;
inline constexpr uint16_t CALIB_CH1 = 0xC000;
inline constexpr uint16_t CALIB_CH2 = 0xC040;
inline constexpr uint16_t CALIB_LOAD_VOLT = 0xC080;
inline constexpr uint16_t CALIB_LOAD_CURR1 = 0xC088;
inline constexpr uint16_t CALIB_LOAD_CURR2 = 0xC098;
inline constexpr uint16_t CALIB_TVCC_VOLT = 0xC0A8;
inline constexpr uint16_t CALIB_TVCC_CURR = 0xC0B0;
inline constexpr uint16_t CALIB_TVCC_SET = 0xC0C0;
inline constexpr uint16_t CALIB_DAC_VOLT = 0xC0C8;
inline constexpr uint16_t CALIB_DAC_CURR = 0xC0D0;
inline constexpr uint16_t CALIB_NTC = 0xC0D8;
// The CALIB_CTRL value that makes the instrument refill the calibration
// block with its computed defaults. It is the firmware's: the app reads it
// from its settings, and this is the default it and the simulator share.
inline constexpr uint16_t kCalibCtrlClose = 0;
inline constexpr uint16_t kCalibCtrlOpen = 1;
inline constexpr uint16_t kDefaultCalibInitGuard = 0x5AA5;
// Writes in this range are confirmed in the calibration log.
inline constexpr uint16_t kCalibLogFirst = 0xBFFF;
inline constexpr uint16_t kCalibLogLast = 0xC0DF;

// Identity and network block.
inline constexpr uint16_t NET_CPU_ID = 0xFF00;
inline constexpr uint16_t NET_HARD_VER = 0xFF06;
inline constexpr uint16_t NET_SOFT_VER = 0xFF07;
inline constexpr uint16_t NET_MAC = 0xFF08;
inline constexpr uint16_t NET_LOCAL_IP = 0xFF0B;
inline constexpr uint16_t NET_MASK = 0xFF0D;
inline constexpr uint16_t NET_GATEWAY = 0xFF0F;
inline constexpr uint16_t NET_LOCAL_PORT = 0xFF11;
inline constexpr uint16_t NET_SYS_IP = 0xFF12;
inline constexpr uint16_t NET_SYS_PORT = 0xFF14;

// System and boot loader.
inline constexpr uint16_t SYS_CMD = 0xFF7F;
inline constexpr uint16_t UPG_PROBE = 0xFF86;
inline constexpr uint16_t UPG_FILE_INFO = 0xFF88;
inline constexpr uint16_t UPG_ERASE_SECTOR = 0xFF8D;
inline constexpr uint16_t UPG_COMMIT = 0xFF8E;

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
