/*
 * Builds reply frames as byte vectors: address and function code, then the body, then the CRC.
 * Finish comes last in every builder, because bytes appended after it would lie outside the CRC.
 */
#include "replies.h"

#include "link/crc.h"
#include "link/frame.h"
#include "link/registers.h"

namespace korvato::sim::reply {
namespace {

Bytes Head(uint8_t fn) { return Bytes{kSlaveAddress, fn}; }

Bytes Finish(Bytes f) {
  AppendCrc(f);
  return f;
}

}  // namespace

Bytes ReadRegisters(uint8_t fn, std::span<const uint16_t> values) {
  Bytes f = Head(fn);
  // The count wraps for long reads: 200 registers are 400 bytes, sent as 144.
  f.push_back(uint8_t(values.size() * 2));
  for (uint16_t v : values) AppendU16(f, v);
  return Finish(std::move(f));
}

Bytes Coils(uint8_t fn, const std::vector<bool>& levels) {
  Bytes f = Head(fn);
  // Rounds up to whole bytes, so 10 coils take 2. Data starts at index 3, lowest bit first: coil 9
  // is bit 1 of f[4].
  const size_t n = (levels.size() + 7) / 8;
  f.push_back(uint8_t(n));
  f.resize(f.size() + n, 0);
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i]) f[3 + i / 8] |= uint8_t(1u << (i % 8));
  return Finish(std::move(f));
}

// `length` must not exceed the request's size.
Bytes Echo(const Bytes& request, size_t length) {
  return Finish(Bytes(request.begin(), request.begin() + long(length)));
}

// Function 0x03 is refused as 0x83.
Bytes Exception(uint8_t fn, uint8_t code) { return Finish(Bytes{kSlaveAddress, uint8_t(fn | 0x80), code}); }

Bytes BlockWrite(uint16_t kind, uint8_t result, uint32_t offset) {
  Bytes f = Head(kFnBlockWrite);
  AppendU16(f, kind);
  f.push_back(result);
  f.push_back(0);
  AppendU32(f, offset);
  AppendU32(f, 0);
  return Finish(std::move(f));
}

Bytes LuaCommand() { return Finish(Bytes{kSlaveAddress, kFnLuaCommand, 0, 0}); }

Bytes MemoryRead(uint32_t address, std::span<const uint8_t> data) {
  Bytes f = Head(kFnMemoryRead);
  AppendU16(f, 0);
  AppendU32(f, address);
  AppendU32(f, uint32_t(data.size()));
  f.push_back(0);
  f.insert(f.end(), data.begin(), data.end());
  return Finish(std::move(f));
}

}  // namespace korvato::sim::reply
