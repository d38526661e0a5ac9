#pragma once
// What the decoder keeps of the instrument: samples, the
// calibration copy, found devices, the last block-write result and the
// transfer buffer. Owned by the link thread.
#include <array>
#include <cstdint>
#include <vector>

#include "limits.h"
#include "zeroed_allocator.h"

namespace korvato {

struct FoundDevice {
  std::array<uint8_t, 12> cpuId{};
  uint16_t hardVer = 0;
  uint16_t softVer = 0;
  std::array<uint8_t, 6> mac{};
  std::array<uint8_t, 4> ip{};
  std::array<uint8_t, 4> mask{};
  std::array<uint8_t, 4> gateway{};
  uint16_t localPort = 0;
  std::array<uint8_t, 4> sysIp{};
  uint16_t sysPort = 0;
  std::array<uint8_t, kFoundDeviceBytes> raw{};  // the 42 bytes as received
};

// Four values of one calibration record: (x1, y1, x2, y2).
using CalibRecord = std::array<float, 4>;

struct CalibrationCopy {
  std::array<CalibRecord, 8> ch1{};
  std::array<CalibRecord, 8> ch2{};
  CalibRecord loadVolt{};
  std::array<CalibRecord, 2> loadCurr1{};
  std::array<CalibRecord, 2> loadCurr2{};
  CalibRecord tvccVolt{};
  std::array<CalibRecord, 2> tvccCurr{};
  CalibRecord tvccSet{};
  std::array<int16_t, 8> dac10V{};
  std::array<int16_t, 8> dac20mA{};
  std::array<CalibRecord, 2> ntcRes{};
};

struct InstrumentState {
  std::vector<float, ZeroedAllocator<float>> samples = decltype(samples)(kSampleBuffer);
  CalibrationCopy calibration{};
  std::array<FoundDevice, kMaxFoundDevices> found{};
  int foundCount = 0;
  uint8_t blockResult = 0;  // byte 4 of the last 0x64 reply
  std::vector<uint8_t, ZeroedAllocator<uint8_t>> transfer = decltype(transfer)(kTransferBuffer);
  uint32_t readbackBase = 0;  // target address of transfer[0]
  // What the last 0x66 reply did: stored or refused, and where.
  struct MemoryReply {
    bool stored = false;
    uint32_t index = 0;
    uint32_t count = 0;
  } lastMemoryReply;
};

}  // namespace korvato
