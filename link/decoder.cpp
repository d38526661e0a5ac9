#include "decoder.h"

#include <algorithm>

#include "bytes.h"
#include "calibration_block.h"
#include "frame.h"
#include "registers.h"

namespace korvato {
namespace {

// Read replies: 01 03 N data(N) CRC. True when the frame really holds `bytes`
// data bytes and its byte-count field says `field`.
bool HoldsData(const uint8_t* f, size_t length, size_t bytes, uint8_t field) {
  return length >= 3 + bytes + 2 && f[2] == field;
}

}  // namespace

Decoder::Decoder(OutstandingRequest& record, InstrumentState& state, LinkSink& sink)
    : record_(record), state_(state), sink_(sink) {}

void Decoder::DispatchFrame(const uint8_t* f, size_t length) {
  if (length < 4) return;  // address, function code, CRC at the least
  // Sample runs answer no request: the instrument streams them.
  if (f[1] == kFnSampleRun) {
    StoreSampleRun(f, length);
    return;
  }
  if (!Awaited(f, length)) return;
  if (record_.keepReply) record_.reply.assign(f, f + length);
  record_.expect.waiting = false;
  if (f[1] & 0x80) {
    Exception(f, length);
    return;
  }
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
    default:
      break;
  }
}

// A frame counts only as the answer of the request in flight; during a
// search only its records do, and they come by SearchRecord.
bool Decoder::Awaited(const uint8_t* f, size_t length) {
  std::optional<ReplyMismatch> why;
  if (record_.expect.search)
    why = ReplyMismatch{ReplyMismatch::NotARecord};
  else
    why = MatchReply(record_.expect, f, length);
  if (!why) return true;
  record_.Drop(*why);
  return false;
}

bool Decoder::SearchRecord(const uint8_t* f, size_t length) {
  std::optional<ReplyMismatch> why;
  if (!record_.expect.search)
    why = ReplyMismatch{ReplyMismatch::SearchRecords};
  else if (f[1] & 0x80)
    why = ReplyMismatch{ReplyMismatch::Function, f[1], record_.expect.function};
  else
    why = MatchReply(record_.expect, f, length);
  if (why) {
    record_.Drop(*why);
    return false;
  }
  DecodeReadReply(f, length);
  return true;
}

// An exception reply of the request in flight; the reply flag stays down,
// so a wait that only knows replies runs to its time-out as before.
void Decoder::Exception(const uint8_t* f, size_t length) {
  const uint8_t function = f[1] & 0x7F;
  const uint8_t code = length >= 5 ? f[2] : 0;
  record_.exception = true;
  record_.exceptionCode = code;
  sink_.ExceptionReply(function, code);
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
  sink_.GpioWords(state_.measWords[0], state_.measWords[2]);
  for (int i = 0; i < 10; ++i) state_.measFloats[i] = GetFloat(d + 8 + 4 * i);
  sink_.MeasurementsDecoded({state_.measWords, state_.measFloats});
}

void Decoder::DecodeRawAdc(const uint8_t* d) {
  for (int i = 0; i < 9; ++i) state_.rawAdc[i] = GetFloat(d + 4 * i);
  sink_.RawAdcDecoded({state_.rawAdc});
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
  sink_.DeviceFound(index, e);
}

void Decoder::ConfirmWriteRegister(const uint8_t* f, size_t length) {
  if (length < 8) return;
  sink_.WriteConfirmed(kFnWriteRegister, GetU16(f + 2), GetU16(f + 4));
}

void Decoder::ConfirmWriteRegisters(const uint8_t* f, size_t length) {
  if (length < 8) return;
  sink_.WriteConfirmed(kFnWriteRegisters, GetU16(f + 2), GetU16(f + 4));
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
