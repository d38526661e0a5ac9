#include "decoder.h"

#include <cstdio>
#include <string>

#include "bytes.h"
#include "calibration_block.h"
#include "frame.h"
#include "registers.h"

namespace korvato {
namespace {

std::string Printf(const char* fmt, double v) {
  if (v == 0) v = 0;  // a negative zero shows as "0.0", not "-0.0"
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

std::tm NowLocal() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Read replies: 01 03 N data(N) CRC. True when the frame really holds `bytes`
// data bytes and its byte-count field says `field`.
bool HoldsData(const uint8_t* f, size_t length, size_t bytes, uint8_t field) {
  return length >= 3 + bytes + 2 && f[2] == field;
}

bool InCalibLog(uint16_t reg) { return reg >= kCalibLogFirst && reg <= kCalibLogLast; }

}  // namespace

Decoder::Decoder(OutstandingRequest& record, InstrumentState& state, LinkSink& sink)
    : localTime(NowLocal), record_(record), state_(state), sink_(sink) {}

void Decoder::DispatchFrame(const uint8_t* f, size_t length) {
  if (length < 4) return;  // address, function code, CRC at the least
  switch (f[1]) {
    case kFnReadRegisters:
      DecodeReadReply(f, length);
      record_.replyFlag = 1;
      break;
    case kFnWriteRegister:
      ConfirmWriteRegister(f, length);
      record_.replyFlag = 1;
      break;
    case kFnWriteRegisters:
      ConfirmWriteRegisters(f, length);
      record_.replyFlag = 1;
      break;
    case kFnWriteCoils:
    case kFnFileRecord:
    case kFnStatus:
    case kFnLuaCommand:
      record_.replyFlag = 1;
      break;
    case kFnSampleRun:
      StoreSampleRun(f, length);
      break;
    case kFnBlockWrite:
      if (length >= 7) {
        state_.blockResult = f[4];
        record_.replyFlag = 1;
      }
      break;
    case kFnMemoryRead:
      StoreMemoryReply(f, length);
      record_.replyFlag = 1;
      break;
    case 0x83:
    case 0x86:
    case 0x90: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "执行异常 0x%X", unsigned(f[1]));
      sink_.Log(LogBox::CalibMemo1, buf);
      break;
    }
    default:
      break;
  }
}

void Decoder::DecodeReadReply(const uint8_t* f, size_t length) {
  const uint16_t s = record_.start;
  const uint8_t* data = f + 3;
  if (s == kMeasurementBlock.start) {
    if (HoldsData(f, length, kMeasurementByteCount, kMeasurementByteCount)) DecodeMeasurements(data);
  } else if (s == kRawAdcBlock.start) {
    if (HoldsData(f, length, kRawAdcByteCount, kRawAdcByteCount)) DecodeRawAdc(data);
  } else if (s == kCalibrationBlock.start) {
    if (HoldsData(f, length, 2 * kCalibrationRegisters, kCalibrationByteCount)) {
      DecodeCalibrationBlock(data, state_.calibration);
      for (const auto& line : CalibrationReport(state_.calibration)) sink_.Log(LogBox::CalibMemo1, line);
      sink_.CalibrationReceived(state_.calibration);
    }
  } else if (s == kIdentityBlock.start) {
    if (length == kSearchReplyFrame) AddFoundDevice(data);
  } else if (s >= CH1_WAVE_PAGE && s < CH1_WAVE_PAGE + kWavePageWindow) {
    if (HoldsData(f, length, 2 * size_t(record_.count), kWavePageByteCount))
      StoreSamples(size_t(s - CH1_WAVE_PAGE) * 256, data, record_.count / 2);
  } else if (s >= CH2_WAVE_PAGE && s < CH2_WAVE_PAGE + kWavePageWindow) {
    if (HoldsData(f, length, 2 * size_t(record_.count), kWavePageByteCount))
      StoreSamples(kChannelSamples + size_t(s - CH2_WAVE_PAGE) * 256, data, record_.count / 2);
  }
}

void Decoder::StoreSamples(size_t index, const uint8_t* data, size_t floats) {
  // A page must stay inside its own channel's half of the buffer.
  const size_t channelEnd = index < kChannelSamples ? kChannelSamples : kSampleBuffer;
  if (floats == 0 || index + floats > channelEnd) return;
  for (size_t i = 0; i < floats; ++i) state_.samples[index + i] = GetFloat(data + 4 * i);
}

void Decoder::DecodeMeasurements(const uint8_t* d) {
  for (int i = 0; i < 4; ++i) state_.measWords[i] = GetU16(d + 2 * i);
  sink_.GpioIndicators(state_.measWords[0], state_.measWords[2]);
  for (int i = 0; i < 10; ++i) state_.measFloats[i] = GetFloat(d + 8 + 4 * i);
  static constexpr struct {
    const char* label;
    const char* format;
  } kShown[] = {
      {"LabelCH1_Volt", "%8.3fV"},   {"LabelCH2_Volt", "%8.3fV"},  {"LabelLoad_Volt", "%8.2fV"},
      {"LabelLoad_Curr", "%8.2fmA"}, {"LabelTVCC_Volt", "%8.3fV"}, {"LabelTVCC_Curr", "%8.3fmA"},
      {"LabelNTC_Res", "%8.3fKΩ"},   {"LabelNTC_Temp", "%8.2f℃"},
  };
  for (size_t i = 0; i < std::size(kShown); ++i)
    sink_.SetLabel(kShown[i].label, Printf(kShown[i].format, state_.measFloats[i]));
  sink_.MeasurementsUpdated();
}

void Decoder::DecodeRawAdc(const uint8_t* d) {
  for (int i = 0; i < 9; ++i) state_.rawAdc[i] = GetFloat(d + 4 * i);
  static constexpr const char* kShown[] = {"LabelCH1_Adc",       "LabelCH2_Adc",       "LabelLoad_Volt_Adc",
                                           "LabelLoad_Curr_Adc", "LabelTVCC_Volt_Adc", "LabelTVCC_Curr_Adc",
                                           "LabelNTC_Adc"};
  for (size_t i = 0; i < std::size(kShown); ++i) sink_.SetLabel(kShown[i], Printf("%8.1f", state_.rawAdc[i]));
  sink_.RawAdcUpdated();
}

void Decoder::AddFoundDevice(const uint8_t* d) {
  // The table keeps the first 200 instruments; later replies are not listed.
  if (state_.foundCount >= int(kMaxFoundDevices)) return;
  FoundDevice& e = state_.found[state_.foundCount];
  std::copy_n(d, kFoundDeviceBytes, e.raw.begin());
  const uint8_t* p = d;
  auto take = [&p](auto& arr) {
    std::copy_n(p, arr.size(), arr.begin());
    p += arr.size();
  };
  auto word = [&p]() {
    uint16_t v = GetU16(p);
    p += 2;
    return v;
  };
  take(e.cpuId);
  e.hardVer = word();
  e.softVer = word();
  take(e.mac);
  take(e.ip);
  take(e.mask);
  take(e.gateway);
  e.localPort = word();
  take(e.sysIp);
  e.sysPort = word();
  const int index = state_.foundCount++;

  const std::tm tm = localTime();
  char line[160];
  std::snprintf(line, sizeof line,
                "%02d:%02d:%02d, MAC = %02X-%02X-%02X-%02X-%02X-%02X,IP = %d.%d.%d.%d,HardVer = %04X,SoftVer = %04X",
                tm.tm_hour, tm.tm_min, tm.tm_sec, e.mac[0], e.mac[1], e.mac[2], e.mac[3], e.mac[4], e.mac[5], e.ip[0],
                e.ip[1], e.ip[2], e.ip[3], e.hardVer, e.softVer);
  sink_.FoundDeviceAdded(index, e, line);
  sink_.Log(LogBox::MainMemo1, line);
  const std::string result = "已扫描到: " + std::to_string(state_.foundCount);
  sink_.SetLabel("LabelResult", result);
  sink_.Log(LogBox::MainMemo1, result);
  sink_.SelectFoundDevice(0);
}

void Decoder::ConfirmWriteRegister(const uint8_t* f, size_t length) {
  if (length < 8) return;
  const uint16_t reg = GetU16(f + 2), value = GetU16(f + 4);
  if (!InCalibLog(reg)) return;
  char buf[96];
  std::snprintf(buf, sizeof buf, "写入成功. 06H指令, 寄存器0x%04X = 0x%04X", reg, value);
  sink_.Log(LogBox::CalibMemo1, buf);
}

void Decoder::ConfirmWriteRegisters(const uint8_t* f, size_t length) {
  if (length < 8) return;
  const uint16_t reg = GetU16(f + 2);
  if (!InCalibLog(reg)) return;
  char buf[96];
  std::snprintf(buf, sizeof buf, "写入成功. 10H指令, 寄存器0x%04X", reg);
  sink_.Log(LogBox::CalibMemo1, buf);
}

void Decoder::StoreSampleRun(const uint8_t* f, size_t length) {
  if (length < 11) return;
  const uint8_t channel = f[2];
  const uint64_t start = GetU32(f + 3);
  const size_t count = GetU16(f + 7);
  // Only runs that the frame really carries and that fit their channel.
  if (channel > 1 || length < 9 + 4 * count + 2 || start + count > kChannelSamples) return;
  const size_t base = channel == 1 ? kChannelSamples : 0;
  for (size_t i = 0; i < count; ++i) state_.samples[base + start + i] = GetFloat(f + 9 + 4 * i);
}

void Decoder::StoreMemoryReply(const uint8_t* f, size_t length) {
  state_.lastMemoryReply = {};
  if (length < 15) return;
  const uint16_t status = GetU16(f + 2);
  const uint32_t address = GetU32(f + 4);
  const uint64_t count = GetU32(f + 8);
  const uint64_t index = uint32_t(address - state_.readbackBase);
  state_.lastMemoryReply = {};
  if (status != 0 || f[12] != 0) return;
  if (index + count > kReadbackWindow || length < 13 + count + 2) return;
  std::copy_n(f + 13, count, state_.transfer.begin() + index);
  state_.lastMemoryReply = {true, uint32_t(index), uint32_t(count)};
}

}  // namespace korvato
