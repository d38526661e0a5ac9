// Which frames answer the request in flight: each mismatch is dropped with
// its reason and leaves the wait open; each match (or its exception reply)
// ends it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fakes.h"
#include "link/crc.h"
#include "link/frame.h"

using namespace korvato;
using namespace korvato::test;

namespace {

Bytes WithCrc(Bytes b) {
  AppendCrc(b);
  return b;
}

Bytes ReadReply(uint8_t byteCount, size_t data) {
  Bytes r{0x01, 0x03, byteCount};
  r.resize(3 + data, 0x5A);
  return WithCrc(r);
}

// 01 64 kind result 00 offset length(0), as the instrument answers a block.
Bytes BlockReply(uint32_t offset, uint8_t result = 0) {
  Bytes r{0x01, 0x64, 0x00, 0x07, result, 0x00};
  AppendU32(r, offset);
  AppendU32(r, 0);
  return WithCrc(r);
}

Bytes MemoryReply(uint32_t address) {
  Bytes r{0x01, 0x66, 0x00, 0x00};
  AppendU32(r, address);
  AppendU32(r, 4);
  r.push_back(0);
  r.insert(r.end(), {1, 2, 3, 4});
  return WithCrc(r);
}

Bytes SearchRecords() {
  Bytes rec{0x02, 0, 0, 0, 0, 0x01};
  const Bytes f = ReadReply(42, 42);
  rec.insert(rec.end(), f.begin(), f.end());
  return rec;
}

using Send = std::function<void(RequestSender&)>;

const Send kRead = [](RequestSender& s) { s.SendReadRegisters(0x0008, 24); };
const Send kWrite = [](RequestSender& s) { s.SendWriteRegister(0x0010, 5); };
const Send kWriteBlock = [](RequestSender& s) {
  const uint16_t v[3] = {1, 2, 3};
  s.SendWriteRegisters(0x0010, 3, v);
};
const Send kCoils = [](RequestSender& s) {
  const uint8_t c[2] = {0xFF, 0x03};
  s.SendWriteCoils(0x0000, 10, c);
};
const Send kBlock = [](RequestSender& s) {
  const uint8_t d[4] = {};
  s.SendBlockWrite(7, 4000, 2048, 4, d);
};
const Send kMemory = [](RequestSender& s) { s.SendMemoryRead(0x08000800, 4); };
const Send kRecord = [](RequestSender& s) {
  static const uint8_t d[512] = {};
  s.SendFileRecord(4, 512, d);
};
const Send kLua = [](RequestSender& s) { s.SendLuaCommand(reinterpret_cast<const uint8_t*>("x=1"), 3); };
const Send kSearch = [](RequestSender& s) { s.BroadcastReadRegisters(kEveryInstrument, 0xFF00, 21); };
const Send kNothing = [](RequestSender&) {};

struct Case {
  const char* name;
  Send send;
  Bytes reply;
  const char* dropped;  // nullptr: taken as the answer
};

TEST(ReplyMatch, EachFrameAgainstTheRequestInFlight) {
  static const uint8_t zeros[512] = {};
  const Case cases[] = {
      {"read answered", kRead, ReadReply(48, 48), nullptr},
      {"read, other byte count", kRead, ReadReply(46, 46), "byte count 46, waiting for 48"},
      {"read, byte count not what it carries", kRead, ReadReply(48, 40), "45 bytes, waiting for 53"},
      {"long read answered", [](RequestSender& s) { s.SendReadRegisters(0x2000, 512); }, ReadReply(0, 1024), nullptr},
      {"write answered", kWrite, frame::WriteRegister(0x0010, 5), nullptr},
      {"write, other register", kWrite, frame::WriteRegister(0x0011, 5), "register 0x0011, waiting for 0x0010"},
      {"write, other value", kWrite, frame::WriteRegister(0x0010, 6), "value 0x0006, waiting for 0x0005"},
      {"write block answered", kWriteBlock, WithCrc({0x01, 0x10, 0x00, 0x10, 0x00, 0x03}), nullptr},
      {"write block, other count", kWriteBlock, WithCrc({0x01, 0x10, 0x00, 0x10, 0x00, 0x02}),
       "count 2, waiting for 3"},
      {"coils answered", kCoils, WithCrc({0x01, 0x0F, 0x00, 0x00, 0x00, 0x0A}), nullptr},
      {"coils, other first coil", kCoils, WithCrc({0x01, 0x0F, 0x00, 0x01, 0x00, 0x0A}),
       "register 0x0001, waiting for 0x0000"},
      {"block answered", kBlock, BlockReply(2048), nullptr},
      {"block refused is still its answer", kBlock, BlockReply(2048, 2), nullptr},
      {"block, the late answer of the one before", kBlock, BlockReply(1024), "offset 1024, waiting for 2048"},
      {"block, too short for its offset", kBlock, WithCrc({0x01, 0x64, 0x00, 0x07, 0x00}),
       "7 bytes, too short for its echo"},
      {"memory read answered", kMemory, MemoryReply(0x08000800), nullptr},
      {"memory read, other address", kMemory, MemoryReply(0x08000400), "address 0x08000400, waiting for 0x08000800"},
      {"record answered", kRecord, frame::FileRecord(4, 512, zeros), nullptr},
      {"record, the one before", kRecord, frame::FileRecord(3, 512, zeros), "record 3, waiting for 4"},
      {"Lua command answered", kLua, WithCrc({0x01, 0x65, 0x00, 0x00}), nullptr},
      {"another function", kWrite, ReadReply(48, 48), "function 0x03, waiting for 0x06"},
      {"exception of its function", kWrite, WithCrc({0x01, 0x86, 0x02}), nullptr},
      {"exception of another function", kWrite, WithCrc({0x01, 0x90, 0x02}), "function 0x90, waiting for 0x06"},
      {"nothing sent", kNothing, frame::WriteRegister(0x0010, 5), "no request waits for it"},
      {"a Lua text too long to send",
       [](RequestSender& s) {
         static const uint8_t text[4000] = {};
         s.SendLuaCommand(text, 4000);
       },
       WithCrc({0x01, 0x65, 0x00, 0x00}), "no request waits for it"},
      {"search records while a write waits", kWrite, SearchRecords(), "search records, no search running"},
      {"search records while nothing waits", kNothing, SearchRecords(), "search records, no search running"},
      {"a plain frame during a search", kSearch, ReadReply(42, 42), "not a search record, a search runs"},
      {"search records during a search", kSearch, SearchRecords(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCore link;
    c.send(link.core.sender);
    const bool exception = c.reply[1] & 0x80;
    link.core.receive.OnReceived(c.reply.data(), c.reply.size());
    if (c.dropped) {
      EXPECT_EQ(link.core.record.dropped, 1u);
      EXPECT_EQ(link.core.record.lastDrop, c.dropped);
      EXPECT_EQ(link.core.record.replyFlag, 0);
      EXPECT_FALSE(link.core.record.exception);
      EXPECT_TRUE(link.sink.exceptions.empty());
    } else {
      EXPECT_EQ(link.core.record.dropped, 0u) << link.core.record.lastDrop;
      EXPECT_EQ(link.core.record.replyFlag, exception ? 0 : 1);
      EXPECT_EQ(link.core.record.exception, exception);
    }
  }
}

// One answer ends the wait: the same frame again (a duplicate, or the late
// answer of a resend) finds nothing waiting.
TEST(ReplyMatch, AnAnsweredRequestTakesNoSecondAnswer) {
  FakeCore link;
  link.core.sender.SendWriteRegister(0x0010, 5);
  const Bytes echo = frame::WriteRegister(0x0010, 5);
  link.core.receive.OnReceived(echo.data(), echo.size());
  link.core.receive.OnReceived(echo.data(), echo.size());
  EXPECT_EQ(link.sink.writes.size(), 1u);
  EXPECT_EQ(link.core.record.dropped, 1u);
  EXPECT_EQ(link.core.record.lastDrop, "no request waits for it");
}

}  // namespace
