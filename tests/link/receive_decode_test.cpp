#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "fakes.h"
#include "link/crc.h"
#include "link/frame.h"
#include "link/link_core.h"
#include "link/registers.h"

using namespace korvato;
using namespace korvato::test;

namespace {

Bytes ReadReply(uint8_t byteCountField, const Bytes& data) {
  Bytes r{0x01, 0x03, byteCountField};
  r.insert(r.end(), data.begin(), data.end());
  AppendCrc(r);
  return r;
}

Bytes Floats(std::initializer_list<float> fs) {
  Bytes b;
  for (float f : fs) AppendFloat(b, f);
  return b;
}

Bytes SearchRecord(uint8_t n) {
  Bytes data;
  for (int i = 0; i < 12; ++i) data.push_back(uint8_t(0xA0 + i));  // CPU id
  AppendU16(data, 0x0102);                                         // hardware version
  AppendU16(data, 0x0304);                                         // firmware version
  Bytes mac{0x02, 0x00, 0x00, 0x00, 0x00, n};
  data.insert(data.end(), mac.begin(), mac.end());
  Bytes net{127, 0, 0, n, 255, 255, 255, 0, 127, 0, 0, 254};
  data.insert(data.end(), net.begin(), net.end());
  AppendU16(data, 30010);
  Bytes sys{127, 0, 0, 1};
  data.insert(data.end(), sys.begin(), sys.end());
  AppendU16(data, 8080);
  Bytes rec = mac;
  Bytes f = ReadReply(42, data);
  rec.insert(rec.end(), f.begin(), f.end());
  return rec;
}

struct Core : ::testing::Test, FakeCore {
  void Receive(const Bytes& b) { core.receive.OnReceived(b.data(), b.size()); }
  // The read whose answer the frames of a case are.
  void Expect(uint16_t start, uint16_t count) { core.sender.SendReadRegisters(start, count); }
};

TEST_F(Core, MeasurementBlockGivesReadingsAndGpio) {
  Expect(0x0008, 24);
  Bytes data;
  AppendU16(data, 0x0201);
  AppendU16(data, 0);
  AppendU16(data, 0x0003);
  AppendU16(data, 0);
  Bytes fl = Floats({1.2344f, -2.5f, 12.0f, 150.25f, 3.3f, 12.5f, 10.0f, 25.5f, 0.5f, 0.25f});
  data.insert(data.end(), fl.begin(), fl.end());
  Receive(ReadReply(48, data));
  EXPECT_EQ(core.record.replyFlag, 1);
  EXPECT_EQ(sink.gpioLive, 0x0201);
  EXPECT_EQ(sink.gpioOut, 0x0003);
  ASSERT_EQ(sink.measurements.size(), 1u);
  const Measurements& m = sink.measurements[0];
  EXPECT_EQ(m.gpioLive, 0x0201);
  EXPECT_FLOAT_EQ(m.ch1Volt, 1.2344f);
  EXPECT_FLOAT_EQ(m.ch2Volt, -2.5f);
  EXPECT_FLOAT_EQ(m.loadCurr, 150.25f);
  EXPECT_FLOAT_EQ(m.ntcTemp, 25.5f);
  EXPECT_FLOAT_EQ(m.float1E, 0.25f);

  // A reply with the wrong byte count is not its answer: it changes nothing
  // and the wait goes on.
  Expect(0x0008, 24);
  Receive(ReadReply(46, Bytes(46, 0x11)));
  EXPECT_EQ(core.record.replyFlag, 0);
  EXPECT_EQ(core.record.lastDrop, "byte count 46, waiting for 48");
  EXPECT_EQ(sink.measurements.size(), 1u);
  EXPECT_EQ(sink.gpioLive, 0x0201);
}

TEST_F(Core, RawAdcBlock) {
  Expect(0x0040, 18);
  Receive(ReadReply(36, Floats({1, 2, 3, 4, 5, 6, 7, 8, 9})));
  ASSERT_EQ(sink.rawAdc.size(), 1u);
  EXPECT_FLOAT_EQ(sink.rawAdc[0].ch1, 1.0f);
  EXPECT_FLOAT_EQ(sink.rawAdc[0].ntc, 7.0f);
  EXPECT_FLOAT_EQ(sink.rawAdc[0].float50, 9.0f);
}

TEST_F(Core, WavePageByWholeBufferCheckAndBounds) {
  Bytes data;
  for (int i = 0; i < 256; ++i) AppendFloat(data, float(i));
  Expect(0x2001, 512);
  const Bytes page = ReadReply(0, data);
  ASSERT_EQ(page.size(), 1029u);
  Receive(page);
  EXPECT_EQ(core.record.replyFlag, 1);
  EXPECT_FLOAT_EQ(core.state.samples[256 + 255], 255.0f);
  EXPECT_EQ(core.receive.buffered(), 0u);

  Expect(0x4000, 512);
  Receive(page);
  EXPECT_FLOAT_EQ(core.state.samples[kChannelSamples + 3], 3.0f);

  // A page that claims more registers than the frame holds stores nothing.
  std::fill(core.state.samples.begin(), core.state.samples.end(), -1.0f);
  Expect(0x2000, 1024);
  Receive(page);
  EXPECT_FLOAT_EQ(core.state.samples[0], -1.0f);
  // The last page of the window must not spill into CH2.
  Expect(0x21FF, 1024);
  Bytes big(2048, 0);
  Receive(ReadReply(0, big));
  EXPECT_FLOAT_EQ(core.state.samples[kChannelSamples], -1.0f);
}

TEST_F(Core, ReceivePathCutsSplitsAndDiscards) {
  // Two write echoes in one read are cut and dispatched in order: the first
  // answers the write in flight, the second then finds nothing waiting.
  const Bytes a = frame::WriteRegister(0xC000, 1), b = frame::WriteRegister(0xC001, 2);
  Bytes both = a;
  both.insert(both.end(), b.begin(), b.end());
  core.sender.SendWriteRegister(0xC000, 1);
  Receive(both);
  using Write = std::tuple<uint8_t, uint16_t, uint16_t>;
  EXPECT_EQ(sink.writes, (std::vector<Write>{{0x06, 0xC000, 1}}));
  EXPECT_EQ(core.record.dropped, 1u);
  EXPECT_EQ(core.record.lastDrop, "no request waits for it");
  EXPECT_EQ(core.receive.buffered(), 0u);

  // Garbage that does not start with the slave address is emptied.
  Receive(Bytes{0x7E, 0x01, 0x03, 0x00});
  EXPECT_EQ(core.receive.buffered(), 0u);
  // A frame that cannot be one discards the buffer.
  Bytes bad = a;
  bad[5] ^= 0xFF;
  Receive(bad);
  EXPECT_EQ(core.receive.buffered(), 0u);

  // The accumulation buffer never passes its size, and a huge read is dropped.
  Bytes pending(10000, 0x00);
  pending[0] = 0x01, pending[1] = 0x65, pending[2] = 0x3F, pending[3] = 0xF0;  // a 16374-byte Lua reply
  Receive(pending);
  EXPECT_EQ(core.receive.buffered(), 10000u);
  Receive(Bytes(10000, 0x00));  // capped, then rated: not a frame
  EXPECT_EQ(core.receive.buffered(), 0u);
  Receive(Bytes(kReceiveArray, 0x01));
  EXPECT_EQ(core.receive.buffered(), 0u);
  // A frame whose length field says it can never fit is no frame: no stuck buffer.
  Receive(Bytes{0x01, 0x61, 0x00, 0, 0, 0, 0, 0x0F, 0xFF});
  EXPECT_EQ(core.receive.buffered(), 0u);
  // Nor does a function code of unknown length hold a full buffer for ever:
  // the reply after it still gets through.
  for (uint8_t fn : {0x07, 0x42}) {
    Bytes unknown(kAccumulationBuffer / 2, 0x00);
    unknown[0] = 0x01, unknown[1] = fn;
    Receive(unknown);
    Receive(Bytes(kAccumulationBuffer / 2, 0x00));
    EXPECT_EQ(core.receive.buffered(), 0u) << int(fn);
    sink.writes.clear();
    core.sender.SendWriteRegister(0xC000, 1);
    Receive(a);
    EXPECT_EQ(sink.writes, (std::vector<Write>{{0x06, 0xC000, 1}}));
  }
}

TEST_F(Core, AStaleAnswerAheadOfTheAwaitedOneIsCutOff) {
  // A request sent while the answer of an abandoned one is still on the
  // line: that answer comes first, whole or in pieces, with the awaited one
  // right behind it.
  Bytes memory = Bytes(40, 0x33);
  const std::pair<const char*, Bytes> stale[] = {
      {"file record", frame::FileRecord(7, 512, Bytes(512, 0x5A))},
      {"memory read", [&] {
         Bytes f{0x01, 0x66, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 40, 0};
         f.insert(f.end(), memory.begin(), memory.end());
         AppendCrc(f);
         return f;
       }()},
  };
  const Bytes answer = ReadReply(2, Bytes{0x00, 0x01});
  for (const auto& [name, frame] : stale) {
    for (size_t cut : {frame.size() + answer.size(), size_t(9), frame.size() - 1}) {
      core.record.replyFlag = 0;
      Expect(0x0100, 1);
      Bytes line = frame;
      line.insert(line.end(), answer.begin(), answer.end());
      core.receive.OnReceived(line.data(), cut);
      if (cut < line.size()) core.receive.OnReceived(line.data() + cut, line.size() - cut);
      EXPECT_EQ(core.record.replyFlag, 1) << name << ", first read of " << cut;
      EXPECT_EQ(core.receive.buffered(), 0u) << name;
    }
  }
}

TEST_F(Core, LongReadReplySplitOverReadsIsKept) {
  Bytes data;
  for (int i = 0; i < 256; ++i) AppendFloat(data, float(i) + 0.5f);
  const Bytes page = ReadReply(0, data);
  Expect(0x2000, 512);
  core.receive.OnReceived(page.data(), 700);
  EXPECT_EQ(core.receive.buffered(), 700u);
  core.receive.OnReceived(page.data() + 700, page.size() - 700);
  EXPECT_EQ(core.record.replyFlag, 1);
  EXPECT_FLOAT_EQ(core.state.samples[255], 255.5f);
  EXPECT_EQ(core.receive.buffered(), 0u);
  // A short read reply split after 8 bytes waits for the rest too.
  Expect(0x0040, 18);
  const Bytes adc = ReadReply(36, Floats({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  core.receive.OnReceived(adc.data(), 20);
  EXPECT_EQ(core.receive.buffered(), 20u);
  core.receive.OnReceived(adc.data() + 20, adc.size() - 20);
  EXPECT_EQ(core.record.replyFlag, 1);
}

TEST_F(Core, WriteConfirmationsAndExceptionReplies) {
  core.sender.SendWriteRegister(0xC0E0, 5);
  Receive(frame::WriteRegister(0xC0E0, 5));
  Bytes echo10{0x01, 0x10, 0xBF, 0xFF, 0x00, 0x01};
  AppendCrc(echo10);
  const uint16_t one = 7;
  core.sender.SendWriteRegisters(0xBFFF, 1, &one);
  Receive(echo10);
  using Write = std::tuple<uint8_t, uint16_t, uint16_t>;
  EXPECT_EQ(sink.writes, (std::vector<Write>{{0x06, 0xC0E0, 5}, {0x10, 0xBFFF, 1}}));
  // An exception reply names the function and its code; it answers the
  // request in flight only when the function is the one sent, and is
  // dropped otherwise.
  core.sender.SendWriteRegister(0x0081, 5);
  Bytes exc{0x01, 0x86, 0x02};
  AppendCrc(exc);
  Receive(exc);
  EXPECT_EQ(sink.exceptions, (std::vector<std::pair<uint8_t, uint8_t>>{{0x06, 0x02}}));
  EXPECT_TRUE(core.record.exception);
  EXPECT_EQ(core.record.exceptionCode, 0x02);
  EXPECT_EQ(core.record.replyFlag, 0);
  core.sender.SendReadRegisters(0x0008, 24);
  Bytes other{0x01, 0x90, 0x01};
  AppendCrc(other);
  Receive(other);
  EXPECT_FALSE(core.record.exception);
  EXPECT_EQ(sink.exceptions.size(), 1u);
  EXPECT_EQ(core.record.lastDrop, "function 0x90, waiting for 0x03");
}

TEST_F(Core, SearchRepliesFillTheTableUpTo200) {
  core.sender.BroadcastReadRegisters(kEveryInstrument, 0xFF00, 21);
  Bytes three;
  for (uint8_t n = 1; n <= 3; ++n) {
    Bytes r = SearchRecord(n);
    three.insert(three.end(), r.begin(), r.end());
  }
  Receive(three);
  ASSERT_EQ(core.state.foundCount, 3);
  ASSERT_EQ(sink.found.size(), 3u);
  EXPECT_EQ(sink.found[0].mac[5], 0x01);
  EXPECT_EQ(sink.found[0].hardVer, 0x0102);
  EXPECT_EQ(core.state.found[2].localPort, 30010);
  EXPECT_EQ(core.state.found[2].sysPort, 8080);
  EXPECT_EQ(core.record.replyFlag, 1);

  for (int i = 3; i < 205; ++i) Receive(SearchRecord(uint8_t(i)));
  EXPECT_EQ(core.state.foundCount, 200);
  EXPECT_EQ(sink.found.size(), 200u);
}

TEST_F(Core, SampleRunAndMemoryReplyStoreOnlyWhatFits) {
  Bytes run{0x01, 0x61, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x02};
  Bytes fl = Floats({1.5f, 2.5f});
  run.insert(run.end(), fl.begin(), fl.end());
  AppendCrc(run);
  Receive(run);
  EXPECT_FLOAT_EQ(core.state.samples[kChannelSamples + 0x10 + 1], 2.5f);
  EXPECT_EQ(core.record.replyFlag, 0);

  Bytes past{0x01, 0x61, 0x00, 0x00, 0x03, 0xFF, 0xFF, 0x00, 0x02};  // start 262143, count 2
  past.insert(past.end(), fl.begin(), fl.end());
  AppendCrc(past);
  core.state.samples[kChannelSamples] = -7.0f;
  Receive(past);
  EXPECT_FLOAT_EQ(core.state.samples[kChannelSamples], -7.0f);

  core.state.readbackBase = 0x08000000;
  auto memReply = [](uint32_t address, uint32_t count, size_t carried, uint8_t status) {
    Bytes r{0x01, 0x66};
    AppendU16(r, status);
    AppendU32(r, address);
    AppendU32(r, count);
    r.push_back(0);
    for (size_t i = 0; i < carried; ++i) r.push_back(uint8_t(0xC0 + i));
    AppendCrc(r);
    return r;
  };
  auto answer = [&](const Bytes& reply) {
    core.sender.SendMemoryRead(GetU32(reply.data() + 4), 1024);
    Receive(reply);
  };
  answer(memReply(0x08000400, 4, 4, 0));
  EXPECT_EQ(core.state.transfer[0x400 + 3], 0xC3);
  EXPECT_EQ(core.record.replyFlag, 1);
  answer(memReply(0x08000800, 1024, 4, 0));  // claims more than it carries
  EXPECT_EQ(core.state.transfer[0x800], 0x00);
  answer(memReply(0x08000800, 4, 4, 1));  // non-zero status
  EXPECT_EQ(core.state.transfer[0x800], 0x00);
  answer(memReply(0x08FFFFFE, 4, 4, 0));  // past the window
  EXPECT_EQ(core.state.transfer[0xFFFFFE], 0x00);
}

TEST_F(Core, CalibrationBlockIsDecoded) {
  Expect(0xC000, 232);
  Bytes data(464, 0);
  PutU32(&data[0], std::bit_cast<uint32_t>(100.0f));          // CH1_R1 x1
  PutU32(&data[2 * 0x46], std::bit_cast<uint32_t>(-2.5f));    // CH2_R1 y2
  PutU32(&data[2 * 0xC0], std::bit_cast<uint32_t>(4095.0f));  // TVCCSet x1
  PutU16(&data[2 * 0xC8], uint16_t(-12));                     // Dac10V word 1
  PutU16(&data[2 * 0xD7], 20000);                             // Dac20mA word 8
  PutU32(&data[2 * 0xE6], std::bit_cast<uint32_t>(200.0f));   // NtcRes second record y2
  Receive(ReadReply(208, data));
  const CalibrationCopy& c = core.state.calibration;
  EXPECT_FLOAT_EQ(c.ch1[0][0], 100.0f);
  EXPECT_FLOAT_EQ(c.ch2[0][3], -2.5f);
  EXPECT_FLOAT_EQ(c.tvccSet[0], 4095.0f);
  EXPECT_EQ(c.dac10V[0], -12);
  EXPECT_EQ(c.dac20mA[7], 20000);
  EXPECT_FLOAT_EQ(c.ntcRes[1][3], 200.0f);
  EXPECT_EQ(sink.calibrations, 1);

  Expect(0xC000, 232);
  Receive(ReadReply(0xE8, data));  // wrong byte count: ignored
  EXPECT_EQ(sink.calibrations, 1);
}

TEST_F(Core, PrintTextLeavesLineByLineAndKeepsAnUnfinishedLine) {
  const std::string part1 = "hello\r\nwor", part2 = "ld\n";
  core.receive.OnPrintText(reinterpret_cast<const uint8_t*>(part1.data()), part1.size());
  EXPECT_EQ(sink.printLines, std::vector<std::string>{"hello"});
  core.receive.OnPrintText(reinterpret_cast<const uint8_t*>(part2.data()), part2.size());
  EXPECT_EQ(sink.printLines, (std::vector<std::string>{"hello", "world"}));
}

}  // namespace
