/*
 * Pins the wire format from both ends: the builders against bytes written out by hand, and
 * FrameLength against whole, cut and corrupted frames. The CRC is checked first, against a known
 * value and a bitwise reference, because the other tests close their expected frames with
 * AppendCrc or Crc16Modbus. An error there would otherwise appear on both sides of a comparison
 * and cancel out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/crc.h"
#include "link/frame.h"

using namespace korvato;

namespace {
Bytes WithCrc(Bytes b) {
  AppendCrc(b);
  return b;
}
}  // namespace

TEST(Crc, CheckValueAndExampleFrame) {
  const std::string s = "123456789";
  EXPECT_EQ(Crc16Modbus(reinterpret_cast<const uint8_t*>(s.data()), s.size()), 0x4B37);
  // The CRC bytes are spelled out here, which fixes their order on the wire as low byte first.
  EXPECT_EQ(frame::ReadRegisters(0x0008, 24), (Bytes{0x01, 0x03, 0x00, 0x08, 0x00, 0x18, 0xC4, 0x02}));
  // Slicing path and byte path must agree for every length around 8.
  Bytes data(37);
  // Varied bytes, so that a skipped or swapped byte changes the result.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 37 + 11);
  for (size_t n = 0; n <= data.size(); ++n) {
    // Plain bit-by-bit CRC, slow but with no tables to get wrong. For n = 0 it stays at 0xFFFF, so
    // the empty input is checked too.
    uint16_t ref = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
      ref ^= data[i];
      for (int b = 0; b < 8; ++b) ref = (ref & 1) ? uint16_t((ref >> 1) ^ 0xA001) : uint16_t(ref >> 1);
    }
    EXPECT_EQ(Crc16Modbus(data.data(), n), ref) << n;
  }
}

TEST(Frame, Builders) {
  EXPECT_EQ(frame::WriteRegister(0x0081, 1500), WithCrc({0x01, 0x06, 0x00, 0x81, 0x05, 0xDC}));

  std::vector<uint16_t> regs(128, 0x1234);
  Bytes w = frame::WriteRegisters(0x0100, regs);
  // 7 header bytes + 256 data bytes + 2 CRC bytes = 265.
  EXPECT_EQ(w.size(), 265u);
  EXPECT_EQ(w[6], 0x00);  // low 8 bits of 256
  EXPECT_TRUE(CheckFrame(w.data(), w.size()));
  // 1020 registers would need 7 + 2040 + 2 = 2049 bytes; the builder refuses with an empty frame.
  EXPECT_TRUE(frame::WriteRegisters(0, std::vector<uint16_t>(1020)).empty());

  // Ten coils take two bytes, so the byte count in the expected frame is 2.
  const uint8_t coils[2] = {0xA5, 0x03};
  EXPECT_EQ(frame::WriteCoils(0, 10, coils), WithCrc({0x01, 0x0F, 0x00, 0x00, 0x00, 0x0A, 0x02, 0xA5, 0x03}));

  Bytes search = frame::BroadcastReadRegisters(kEveryInstrument, 0xFF00, 21);
  Bytes modbus{0x01, 0x03, 0xFF, 0x00, 0x00, 0x15};
  Bytes expect{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  expect.insert(expect.end(), modbus.begin(), modbus.end());
  // The CRC covers the Modbus part alone; the six prefix bytes stay outside it.
  const uint16_t crc = Crc16Modbus(modbus.data(), modbus.size());
  expect.push_back(uint8_t(crc));
  expect.push_back(uint8_t(crc >> 8));
  EXPECT_EQ(search, expect);

  const uint8_t text[] = {'p', 'r', 'i', 'n', 't'};
  // The length field says 5: the zero after the text is sent but not counted.
  EXPECT_EQ(frame::LuaCommand(text), WithCrc({0x01, 0x65, 0x00, 0x05, 'p', 'r', 'i', 'n', 't', 0x00}));
  EXPECT_TRUE(frame::LuaCommand(std::vector<uint8_t>(2033)).empty());
  // The 7 extra bytes are address, function, two of length, the closing zero and two of CRC.
  EXPECT_EQ(frame::LuaCommand(std::vector<uint8_t>(2032)).size(), 2032u + 7);

  const uint8_t data[3] = {9, 8, 7};
  // Numbers go high byte first: a 16-bit 7, two 32-bit values, then the data length 3 as 32 bits
  // before the data.
  EXPECT_EQ(frame::BlockWrite(7, 0x01020304, 0x0A0B0C0D, data),
            WithCrc({0x01, 0x64, 0x00, 0x07, 1, 2, 3, 4, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0, 0, 3, 9, 8, 7}));
  EXPECT_TRUE(frame::BlockWrite(0, 0, 0, std::vector<uint8_t>(2033)).empty());

  EXPECT_EQ(frame::MemoryRead(0x08000000, 1024), WithCrc({0x01, 0x66, 0, 0, 0x08, 0, 0, 0, 0, 0, 0x04, 0x00}));

  std::vector<uint8_t> last(100, 0x5A);
  Bytes rec = frame::FileRecord(585, 100, last);
  // The size is fixed whatever the data length: 10 header bytes + 512 data bytes + 2 CRC bytes.
  // Record 585 is 0x0249 in the header.
  ASSERT_EQ(rec.size(), 524u);
  EXPECT_EQ(Bytes(rec.begin(), rec.begin() + 10), (Bytes{0x01, 0x15, 0x0C, 0x06, 0x00, 0x01, 0x02, 0x49, 0x00, 100}));
  EXPECT_EQ(rec[10 + 99], 0x5A);
  // The first byte after the 100 given is zero padding.
  EXPECT_EQ(rec[10 + 100], 0x00);
  EXPECT_TRUE(CheckFrame(rec.data(), 524));
}

// One row of the table. A positive expected value is the length of a complete frame, 0 means no
// decision yet, and -1 means the bytes are there but the CRC fails.
struct LengthCase {
  const char* name;
  Bytes bytes;
  size_t available;  // 0: all of bytes
  int16_t expected;
};

TEST(Frame, FrameLengthTable) {
  Bytes read3 = WithCrc({0x01, 0x03, 0x04, 0x11, 0x22, 0x33, 0x44});  // 9 bytes
  Bytes badRead = read3;
  badRead[4] ^= 0xFF;
  Bytes echo6 = frame::WriteRegister(0x0081, 1500);
  Bytes echo10 = WithCrc({0x01, 0x10, 0x01, 0x00, 0x00, 0x0A});
  // Shares function 0x10 with the echo above, yet must measure 7 + 20 + 2 = 29 bytes instead of 8.
  Bytes req10 = frame::WriteRegisters(0x0100, std::vector<uint16_t>(10, 7));
  Bytes echo0f = WithCrc({0x01, 0x0F, 0x00, 0x00, 0x00, 0x0A});
  Bytes exc = WithCrc({0x01, 0x83, 0x02});
  Bytes status60 = WithCrc(Bytes{0x01, 0x60, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  // The count sits in bytes 7 and 8, so eight bytes are one too few to read it. One sample of four
  // bytes gives 9 + 4 + 2 = 15.
  Bytes run61 = WithCrc({0x01, 0x61, 0x00, 0, 0, 0, 0, 0x00, 0x01, 0x3F, 0x80, 0x00, 0x00});
  Bytes blk64 = WithCrc({0x01, 0x64, 0x00, 0x07, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0});
  Bytes lua65 = WithCrc({0x01, 0x65, 0x00, 0x02, 'o', 'k'});
  Bytes mem66 = WithCrc({0x01, 0x66, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0xAB});
  Bytes rec15 = frame::FileRecord(3, 512, Bytes(512, 0x5A));
  Bytes badRec15 = rec15;
  badRec15[100] ^= 1;

  const LengthCase cases[] = {
      {"read reply", read3, 0, 9},
      {"read reply, more needed", read3, 6, 0},
      {"read reply, bad CRC, 8+ bytes", badRead, 0, -1},
      {"read reply, bad CRC, 6 bytes", badRead, 6, 0},
      {"only the address", read3, 1, 0},
      {"write echo", echo6, 0, 8},
      {"write echo, 7 bytes", echo6, 7, 0},
      {"multiple-write echo", echo10, 0, 8},
      {"multiple-write request", req10, 0, 29},
      {"0x10 before the count arrives", req10, 5, 0},
      {"coil echo", echo0f, 0, 8},
      {"exception reply", exc, 0, 5},
      {"exception reply, 4 bytes", exc, 4, 0},
      {"status 0x60", status60, 0, 19},
      {"sample run", run61, 0, 15},
      {"sample run before its count", run61, 8, 0},
      {"block-write reply", blk64, 0, 16},
      {"block-write reply before its length", blk64, 13, 0},
      {"lua reply", lua65, 0, 8},
      {"lua reply before its length", lua65, 3, 0},
      {"memory reply", mem66, 0, 16},
      {"memory reply before its count", mem66, 11, 0},
      {"memory reply, more needed", mem66, 15, 0},
      {"file-record reply", rec15, 0, 524},
      {"file-record reply, more needed", rec15, 300, 0},
      {"file-record reply, bad CRC", badRec15, 0, -1},
  };
  for (const auto& c : cases) {
    // Zero stands for the whole frame, so a row can't ask for an empty input.
    const size_t n = c.available ? c.available : c.bytes.size();
    // Give the recogniser exactly n bytes so a read past them would be caught by ASan.
    std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.begin() + n);
    EXPECT_EQ(FrameLength(exact.data(), exact.size()), c.expected) << c.name;
  }

  Bytes bad61 = run61;
  bad61[10] ^= 1;
  EXPECT_EQ(FrameLength(bad61.data(), bad61.size()), -1);
  // The CRC is valid but the function isn't recognised; the result is 0, the same as for an
  // incomplete frame, not -1.
  Bytes unknown = WithCrc({0x01, 0x42, 0x00});
  EXPECT_EQ(FrameLength(unknown.data(), unknown.size()), 0);
}
