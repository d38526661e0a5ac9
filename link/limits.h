#pragma once
// Fixed sizes of the link: buffers, tables and frame limits.
#include <cstddef>
#include <cstdint>

namespace korvato {

inline constexpr size_t kStandardFrameBuffer = 2048;                            // builders' local buffer
inline constexpr uint16_t kMaxWriteRegisters = (kStandardFrameBuffer - 9) / 2;  // 1019
inline constexpr uint16_t kMaxWriteCoils = (kStandardFrameBuffer - 9) * 8;
inline constexpr uint32_t kMaxBlockData = 2032;  // 0x64 data and 0x65 text
inline constexpr size_t kMailboxValues = 1031;

inline constexpr size_t kReceiveArray = 16384;
inline constexpr size_t kAccumulationBuffer = 16384;
inline constexpr size_t kSerialReadChunk = 2048;
inline constexpr size_t kPrintBuffer = 16384;

inline constexpr size_t kBroadcastRecord = 53;  // MAC prefix + 47-byte frame
inline constexpr size_t kMacPrefix = 6;
inline constexpr size_t kSearchReplyFrame = 47;
inline constexpr size_t kFoundDeviceBytes = 42;
inline constexpr size_t kMaxFoundDevices = 200;

inline constexpr size_t kChannelSamples = 262144;
inline constexpr size_t kSampleBuffer = 2 * kChannelSamples;

inline constexpr size_t kCalibrationRegisters = 232;
inline constexpr size_t kTransferBuffer = 16777218;
inline constexpr uint32_t kReadbackWindow = 0x1000000;
inline constexpr uint16_t kFileRecordPayload = 512;
inline constexpr size_t kFileRecordFrame = 524;
inline constexpr size_t kMaxUpgradeImage = 2097152;  // firmware image, 2 MB

}  // namespace korvato
