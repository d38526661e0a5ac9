#pragma once
// Frame layouts the desktop sends, and the recogniser that cuts received
// bytes into frames. Pure functions: filling the outstanding-request record
// and putting the bytes on a transport is RequestSender's job.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "bytes.h"

namespace korvato {

using MacPrefix = std::array<uint8_t, 6>;
inline constexpr MacPrefix kEveryInstrument{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Function codes.
enum FunctionCode : uint8_t {
  kFnReadCoils = 0x01,
  kFnReadDiscrete = 0x02,
  kFnReadRegisters = 0x03,
  kFnReadInputs = 0x04,
  kFnWriteCoil = 0x05,
  kFnWriteRegister = 0x06,
  kFnWriteCoils = 0x0F,
  kFnWriteRegisters = 0x10,
  kFnFileRecord = 0x15,
  kFnStatus = 0x60,
  kFnSampleRun = 0x61,
  kFnBlockWrite = 0x64,
  kFnLuaCommand = 0x65,
  kFnMemoryRead = 0x66,
};

// Transfer kinds of the block write.
enum BlockKind : uint16_t {
  kBlockStoreLua = 0,
  kBlockRunLua = 1,
  kBlockFile = 7,
  kBlockFolder = 8,
};

// Each encoder returns the complete frame with its CRC, or an empty frame
// when the request cannot be built (too long for the instrument's buffers):
// such a request is not sent and the caller's time-out handles it.
namespace frame {
Bytes ReadRegisters(uint16_t start, uint16_t count);
Bytes WriteRegister(uint16_t reg, uint16_t value);
Bytes WriteRegisters(uint16_t start, std::span<const uint16_t> values);
Bytes WriteCoils(uint16_t start, uint16_t count, std::span<const uint8_t> coilBytes);
// The broadcast forms: the CRC covers the Modbus part only, not the prefix.
Bytes BroadcastReadRegisters(const MacPrefix& prefix, uint16_t start, uint16_t count);
Bytes BroadcastWriteRegisters(const MacPrefix& prefix, uint16_t start, std::span<const uint16_t> values);
Bytes BlockWrite(uint16_t kind, uint32_t total, uint32_t offset, std::span<const uint8_t> data);
Bytes LuaCommand(std::span<const uint8_t> text);
Bytes MemoryRead(uint32_t address, uint32_t length);
// Always 524 bytes: the payload field is 512 bytes whatever `length` says.
Bytes FileRecord(uint16_t record, uint16_t length, std::span<const uint8_t> data);
}  // namespace frame

// A positive length when a complete frame with a valid CRC starts at data[0],
// 0 when more bytes are needed, -1 when the bytes cannot start a valid frame.
// Never reads past `available`.
int16_t FrameLength(const uint8_t* data, size_t available);

}  // namespace korvato
