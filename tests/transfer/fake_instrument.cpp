/*
 * Answers each request frame from memory, keeping what was written where a test can inspect it.
 * Answer() counts the request, may lose it, dispatches on the function code and lets `bend` alter
 * the finished reply. A file spans several BlockWrite() calls, joined by `pending_`, `content_`
 * and `size_`. Frames are taken as well formed: neither length nor CRC is checked.
 */
#include "fake_instrument.h"

#include <algorithm>

#include "link/crc.h"
#include "link/frame.h"
#include "link/registers.h"
#include "test_platform.h"

namespace korvato::test {
namespace {

// With n = 6 the reply is address, function and two 16-bit fields, then a new CRC: 8 bytes.
Bytes Echo(const Bytes& r, size_t n) {
  Bytes out(r.begin(), r.begin() + n);
  AppendCrc(out);
  return out;
}

}  // namespace

// The data starts at byte 16. Result 0 means taken, 1 the same file is already held, 2 a block out
// of order.
Bytes FakeInstrument::BlockWrite(const Bytes& r) {
  const uint16_t kind = GetU16(&r[2]);
  const uint32_t offset = GetU32(&r[8]);
  const uint32_t length = GetU32(&r[12]);
  const uint8_t* data = &r[16];
  uint8_t result = 0;
  if (kind == kBlockFolder) {
    // Drops the 00 byte that ends the path.
    folders.insert(std::string(data, data + length - 1));
  } else if (kind == kBlockFile) {
    // The first block opens with size (4), MD5 (16), path length (1) and path. A 19-byte path
    // makes a 40-byte header, so a 1064-byte block carries 1024 bytes of content.
    if (offset == 0) {
      size_ = GetU32(data);
      const Md5Digest md5 = [&] {
        Md5Digest d{};
        std::copy_n(data + 4, 16, d.begin());
        return d;
      }();
      const uint8_t pathLength = data[20];
      pending_.assign(data + 21, data + 21 + pathLength);
      const size_t h = 21 + pathLength;
      auto held = files.find(pending_);
      if (held != files.end() && held->second.size() == size_ && QtMd5(held->second.data(), size_) == md5) {
        result = 1;
      } else {
        content_.assign(data + h, data + length);
      }
    } else {
      // Offsets count content without the header: after that 1064-byte block the next must say
      // 1024.
      if (content_.size() != offset)
        result = 2;  // out of order
      else
        content_.insert(content_.end(), data, data + length);
    }
    // A file enters the table only once complete; a small one does so with its first block.
    if (result == 0 && content_.size() == size_) files[pending_] = content_;
  } else {
    if (offset == 0) luaImage.clear();
    luaImage.insert(luaImage.end(), data, data + length);
    luaKind = kind;
  }
  // Changes only the reply; the block has already been handled above.
  if (forcedResult) result = forcedResult;
  Bytes out{0x01, 0x64};
  AppendU16(out, kind);
  out.push_back(result);
  out.push_back(0);
  AppendU32(out, offset);
  AppendU32(out, 0);
  AppendCrc(out);
  return out;
}

Bytes FakeInstrument::MemoryRead(const Bytes& r) {
  const uint32_t address = GetU32(&r[4]);
  const uint32_t count = GetU32(&r[8]);
  Bytes out{0x01, 0x66, 0x00, 0x00};
  AppendU32(out, address);
  AppendU32(out, count);
  out.push_back(0);
  for (uint32_t i = 0; i < count; ++i) {
    // In 64 bits an address below the base wraps to a huge index and reads 0xFF, as does one past
    // the end.
    const uint64_t at = uint64_t(address) + i - targetBase;
    out.push_back(at < target.size() ? target[at] : 0xFF);
  }
  AppendCrc(out);
  return out;
}

std::optional<Bytes> FakeInstrument::Answer(const Bytes& r) {
  ++requests;
  // A dropped request is counted but never carried out, so its resend still finds the offset
  // expected.
  if (dead || dropNth.count(requests)) return std::nullopt;
  Bytes reply;
  switch (r[1]) {
    case kFnBlockWrite:
      reply = BlockWrite(r);
      break;
    case kFnMemoryRead:
      reply = MemoryRead(r);
      break;
    case kFnWriteRegisters: {
      const uint16_t start = GetU16(&r[2]), count = GetU16(&r[4]);
      // This write begins a new upgrade, so what the last one left is cleared. The values follow
      // the byte count at byte 6.
      if (start == UPG_FILE_INFO) {
        fileInfo.clear();
        for (uint16_t i = 0; i < count; ++i) fileInfo.push_back(GetU16(&r[7 + 2 * i]));
        firmware.clear();
        records.clear();
        erased.clear();
      }
      reply = Echo(r, 6);
      break;
    }
    case kFnWriteRegister: {
      const uint16_t reg = GetU16(&r[2]), value = GetU16(&r[4]);
      if (reg == UPG_ERASE_SECTOR) erased.push_back(value);
      if (reg == UPG_COMMIT) committed = true;
      if (reg == SYS_CMD && value == kSysCmdReset) resetDone = true;
      reply = Echo(r, 6);
      break;
    }
    case kFnFileRecord: {
      // Data is appended in order of arrival; the record number is noted but does not place it.
      const uint16_t number = GetU16(&r[6]), length = GetU16(&r[8]);
      records.emplace_back(number, length);
      firmware.insert(firmware.end(), r.begin() + 10, r.begin() + 10 + length);
      reply = r;
      break;
    }
    case kFnReadRegisters:
      reply = {0x01, 0x03, 0x02, 0x00, 0x00};
      AppendCrc(reply);
      break;
    default:
      return std::nullopt;
  }
  // The CRC is already on the reply, so a `bend` that changes bytes must renew it if it is to stay
  // valid.
  if (bend) bend(r, reply);
  if (reply.empty()) return std::nullopt;
  return reply;
}

}  // namespace korvato::test
