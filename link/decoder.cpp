#include "decoder.h"

#include <algorithm>

#include "bytes.h"
#include "calibration_block.h"
#include "frame.h"
#include "registers.h"

namespace korvato {

// How a read reply becomes a value. A reply counts for a row when the
// request started at the row's register (a waveform page: anywhere in its
// window), carries the byte-count field and holds the data; the decode
// function then takes the data.
struct Decoder::ReadBlock {
  uint16_t start;
  uint16_t window;     // registers from `start` a request may begin at
  uint16_t registers;  // data the reply holds; 0: as many as were asked
  int byteCount;       // the byte-count field; -1: the frame holds the data and nothing more
  void (Decoder::*decode)(const uint8_t* data, uint16_t offset, uint16_t count);
};

std::span<const Decoder::ReadBlock> Decoder::ReadBlocks() {
  static constexpr ReadBlock kBlocks[] = {
      {kMeasurementBlock.start, 1, kMeasurementBlock.count, kMeasurementByteCount, &Decoder::DecodeMeasurements},
      {kRawAdcBlock.start, 1, kRawAdcBlock.count, kRawAdcByteCount, &Decoder::DecodeRawAdc},
      {kCalibrationBlock.start, 1, uint16_t(kCalibrationRegisters), kCalibrationByteCount, &Decoder::DecodeCalibration},
      {kIdentityBlock.start, 1, uint16_t(kFoundDeviceBytes / 2), -1, &Decoder::AddFoundDevice},
      {CH1_WAVE_PAGE, kWavePageWindow, 0, kWavePageByteCount, &Decoder::StoreCh1Page},
      {CH2_WAVE_PAGE, kWavePageWindow, 0, kWavePageByteCount, &Decoder::StoreCh2Page},
  };
  return kBlocks;
}

namespace {

// Big-endian fields one after the other.
struct FieldReader {
  const uint8_t* p;
  uint16_t U16() {
    const uint16_t v = GetU16(p);
    p += 2;
    return v;
  }
  float Float() {
    const float v = GetFloat(p);
    p += 4;
    return v;
  }
  template <size_t N>
  void Bytes(std::array<uint8_t, N>& out) {
    std::copy_n(p, N, out.begin());
    p += N;
  }
};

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
  sink_.Event(ExceptionReply{function, code});
}

void Decoder::DecodeReadReply(const uint8_t* f, size_t length) {
  const uint16_t s = record_.start;
  for (const ReadBlock& b : ReadBlocks()) {
    if (s < b.start || s - b.start >= b.window) continue;
    const size_t bytes = 2 * size_t(b.registers ? b.registers : record_.count);
    const bool holds = b.byteCount < 0 ? length == 3 + bytes + 2 : length >= 3 + bytes + 2 && f[2] == b.byteCount;
    if (holds) (this->*b.decode)(f + 3, uint16_t(s - b.start), record_.count);
    return;
  }
}

void Decoder::StoreCh1Page(const uint8_t* data, uint16_t offset, uint16_t count) {
  StoreSamples(size_t(offset) * 256, data, count / 2);
}

void Decoder::StoreCh2Page(const uint8_t* data, uint16_t offset, uint16_t count) {
  StoreSamples(kChannelSamples + size_t(offset) * 256, data, count / 2);
}

void Decoder::DecodeCalibration(const uint8_t* data, uint16_t, uint16_t) {
  DecodeCalibrationBlock(data, state_.calibration);
  sink_.Event(state_.calibration);
}

void Decoder::StoreSamples(size_t index, const uint8_t* data, size_t floats) {
  // A page must stay inside its own channel's half of the buffer.
  const size_t channelEnd = index < kChannelSamples ? kChannelSamples : kSampleBuffer;
  if (floats == 0 || index + floats > channelEnd) return;
  for (size_t i = 0; i < floats; ++i) state_.samples[index + i] = GetFloat(data + 4 * i);
}

void Decoder::DecodeMeasurements(const uint8_t* d, uint16_t, uint16_t) {
  FieldReader r{d};
  Measurements m;
  m.gpioLive = r.U16();
  m.word09 = r.U16();
  m.gpioOut = r.U16();
  m.word0B = r.U16();
  m.ch1Volt = r.Float();
  m.ch2Volt = r.Float();
  m.loadVolt = r.Float();
  m.loadCurr = r.Float();
  m.tvccVolt = r.Float();
  m.tvccCurr = r.Float();
  m.ntcRes = r.Float();
  m.ntcTemp = r.Float();
  m.float1C = r.Float();
  m.float1E = r.Float();
  sink_.Event(m);
}

void Decoder::DecodeRawAdc(const uint8_t* d, uint16_t, uint16_t) {
  FieldReader r{d};
  RawAdc a;
  a.ch1 = r.Float();
  a.ch2 = r.Float();
  a.loadVolt = r.Float();
  a.loadCurr = r.Float();
  a.tvccVolt = r.Float();
  a.tvccCurr = r.Float();
  a.ntc = r.Float();
  a.float4E = r.Float();
  a.float50 = r.Float();
  sink_.Event(a);
}

void Decoder::AddFoundDevice(const uint8_t* d, uint16_t, uint16_t) {
  // The table keeps the first 200 instruments; later replies are not listed.
  if (state_.foundCount >= int(kMaxFoundDevices)) return;
  FoundDevice& e = state_.found[state_.foundCount];
  std::copy_n(d, kFoundDeviceBytes, e.raw.begin());
  FieldReader r{d};
  r.Bytes(e.cpuId);
  e.hardVer = r.U16();
  e.softVer = r.U16();
  r.Bytes(e.mac);
  r.Bytes(e.ip);
  r.Bytes(e.mask);
  r.Bytes(e.gateway);
  e.localPort = r.U16();
  r.Bytes(e.sysIp);
  e.sysPort = r.U16();
  const int index = state_.foundCount++;
  sink_.Event(DeviceFound{index, e});
}

void Decoder::ConfirmWriteRegister(const uint8_t* f, size_t length) {
  if (length < 8) return;
  sink_.Event(WriteConfirmed{kFnWriteRegister, GetU16(f + 2), GetU16(f + 4)});
}

void Decoder::ConfirmWriteRegisters(const uint8_t* f, size_t length) {
  if (length < 8) return;
  sink_.Event(WriteConfirmed{kFnWriteRegisters, GetU16(f + 2), GetU16(f + 4)});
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
