#include "frame.h"

#include <algorithm>
#include <limits>

#include "crc.h"
#include "limits.h"
#include "registers.h"

namespace korvato {
namespace frame {
namespace {

Bytes Head(uint8_t fn) { return Bytes{kSlaveAddress, fn}; }

Bytes Finish(Bytes f, size_t crcFrom = 0) {
  AppendCrc(f, crcFrom);
  return f;
}

// 0x10 body after the address and function code; N holds the low 8 bits of
// 2 x count (the instrument takes the count from the count field).
void AppendWriteRegistersBody(Bytes& f, uint16_t start, std::span<const uint16_t> values) {
  AppendU16(f, start);
  AppendU16(f, uint16_t(values.size()));
  f.push_back(uint8_t(values.size() * 2));
  for (uint16_t v : values) AppendU16(f, v);
}

}  // namespace

Bytes ReadRegisters(uint16_t start, uint16_t count) {
  Bytes f = Head(kFnReadRegisters);
  AppendU16(f, start);
  AppendU16(f, count);
  return Finish(std::move(f));
}

Bytes WriteRegister(uint16_t reg, uint16_t value) {
  Bytes f = Head(kFnWriteRegister);
  AppendU16(f, reg);
  AppendU16(f, value);
  return Finish(std::move(f));
}

Bytes WriteRegisters(uint16_t start, std::span<const uint16_t> values) {
  if (values.size() > kMaxWriteRegisters) return {};
  Bytes f = Head(kFnWriteRegisters);
  AppendWriteRegistersBody(f, start, values);
  return Finish(std::move(f));
}

Bytes WriteCoils(uint16_t start, uint16_t count, std::span<const uint8_t> coilBytes) {
  const size_t m = (size_t(count) + 7) / 8;
  if (count > kMaxWriteCoils || coilBytes.size() < m) return {};
  Bytes f = Head(kFnWriteCoils);
  AppendU16(f, start);
  AppendU16(f, count);
  f.push_back(uint8_t(m));
  f.insert(f.end(), coilBytes.begin(), coilBytes.begin() + m);
  return Finish(std::move(f));
}

Bytes BroadcastReadRegisters(const MacPrefix& prefix, uint16_t start, uint16_t count) {
  Bytes f(prefix.begin(), prefix.end());
  f.push_back(kSlaveAddress);
  f.push_back(kFnReadRegisters);
  AppendU16(f, start);
  AppendU16(f, count);
  return Finish(std::move(f), kMacPrefix);
}

Bytes BroadcastWriteRegisters(const MacPrefix& prefix, uint16_t start, std::span<const uint16_t> values) {
  if (values.size() > kMaxWriteRegisters) return {};
  Bytes f(prefix.begin(), prefix.end());
  f.push_back(kSlaveAddress);
  f.push_back(kFnWriteRegisters);
  AppendWriteRegistersBody(f, start, values);
  return Finish(std::move(f), kMacPrefix);
}

Bytes BlockWrite(uint16_t kind, uint32_t total, uint32_t offset, std::span<const uint8_t> data) {
  if (data.size() > kMaxBlockData) return {};
  Bytes f = Head(kFnBlockWrite);
  f.reserve(18 + data.size());
  AppendU16(f, kind);
  AppendU32(f, total);
  AppendU32(f, offset);
  AppendU32(f, uint32_t(data.size()));
  f.insert(f.end(), data.begin(), data.end());
  return Finish(std::move(f));
}

Bytes LuaCommand(std::span<const uint8_t> text) {
  if (text.size() > kMaxBlockData) return {};
  Bytes f = Head(kFnLuaCommand);
  AppendU16(f, uint16_t(text.size()));
  f.insert(f.end(), text.begin(), text.end());
  f.push_back(0);  // terminator the length does not count
  return Finish(std::move(f));
}

Bytes MemoryRead(uint32_t address, uint32_t length) {
  Bytes f = Head(kFnMemoryRead);
  AppendU16(f, 0);  // sub-function: read
  AppendU32(f, address);
  AppendU32(f, length);
  return Finish(std::move(f));
}

Bytes FileRecord(uint16_t record, uint16_t length, std::span<const uint8_t> data) {
  length = std::min<uint16_t>(length, kFileRecordPayload);
  Bytes f = Head(kFnFileRecord);
  f.reserve(kFileRecordFrame);
  f.push_back(0x0C);
  f.push_back(0x06);     // reference type
  AppendU16(f, 0x0001);  // file number
  AppendU16(f, record);
  AppendU16(f, length);
  const size_t n = std::min<size_t>(length, data.size());
  f.insert(f.end(), data.begin(), data.begin() + n);
  f.resize(kFileRecordFrame - 2, 0);
  return Finish(std::move(f));
}

}  // namespace frame

namespace {

// Outcome of trying one candidate length.
bool Try(const uint8_t* d, size_t available, size_t len) { return available >= len && CheckFrame(d, len); }

int16_t AsResult(size_t len) { return len > size_t(std::numeric_limits<int16_t>::max()) ? int16_t(-1) : int16_t(len); }

// A length that can never fit the accumulation buffer would wait forever.
bool CanFit(size_t len) { return len <= kAccumulationBuffer; }

// An exception reply is the function code with bit 7 set, one code byte, CRC.
int16_t ExceptionRule(const uint8_t* d, size_t available) {
  if (d[1] & 0x80) {
    if (Try(d, available, 5)) return 5;
    if (available >= 5) return -1;
  }
  return 0;
}

// A frame whose length comes from a field: it is that long or it is not one.
int16_t Exact(const uint8_t* d, size_t available, size_t len) {
  if (!CanFit(len)) return -1;
  if (available >= len) return CheckFrame(d, len) ? AsResult(len) : int16_t(-1);
  return ExceptionRule(d, available);
}

// Tries the candidate lengths, then the fixed 8-byte form.
int16_t Candidates(const uint8_t* d, size_t available, std::initializer_list<size_t> lens, size_t fixed) {
  for (size_t len : lens)
    if (Try(d, available, len)) return AsResult(len);
  if (available >= fixed) return -1;
  return ExceptionRule(d, available);
}

}  // namespace

int16_t FrameLength(const uint8_t* d, size_t available) {
  if (available < 2) return 0;
  switch (d[1]) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
      if (available < 3) return 0;
      // A reply whose data have not all arrived yet is waited for, not
      // thrown away.
      return Candidates(d, available, {size_t(d[2]) + 5, 8}, std::max<size_t>(size_t(d[2]) + 5, 8));
    case 0x05:
    case 0x06:
      return Candidates(d, available, {8}, 8);
    case 0x10:
    case 0x0F: {
      if (available < 6) return 0;
      const uint16_t q = GetU16(d + 4);
      const size_t len = d[1] == 0x10 ? 2 * size_t(q) + 9 : 9 + (size_t(q) + 7) / 8;
      if (q > 0) return Candidates(d, available, {len, 8}, 8);
      return Candidates(d, available, {8}, 8);
    }
    case 0x15:
      // A file record's answer echoes the request, which has one size.
      return Candidates(d, available, {kFileRecordFrame}, kFileRecordFrame);
    case 0x60:
      return Candidates(d, available, {19}, 19);
    case 0x61:
      if (available < 9) return 0;
      return Exact(d, available, 4 * size_t(GetU16(d + 7)) + 11);
    case 0x64:
      if (Try(d, available, 5)) return 5;
      if (available < 14) return 0;
      return Exact(d, available, 16 + size_t(GetU16(d + 12)));
    case 0x65:
      if (Try(d, available, 5)) return 5;
      if (available < 4) return 0;
      return Exact(d, available, 6 + size_t(GetU16(d + 2)));
    case 0x66:
      // Sub-function, address, byte count, a status byte, the data.
      if (available < 12) return 0;
      return Exact(d, available, 15 + size_t(GetU32(d + 8)));
    default:
      return ExceptionRule(d, available);
  }
}

}  // namespace korvato
