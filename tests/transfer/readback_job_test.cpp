#include "job_fixture.h"
#include "link/crc.h"
#include "link/frame.h"

using namespace korvato;
using namespace korvato::test;

namespace {

struct ReadbackJobTest : JobFixture {
  ReadbackJobTest() { peer.target = Pattern(64 * 1024, 7); }
  void Read(uint32_t base, uint32_t total) {
    ASSERT_TRUE(PostReadback(mailbox, base, total, "/app"));
    RunJob();
  }
  // A payload that skipped the check at posting.
  void ReadUnchecked(uint32_t total) {
    auto p = std::make_shared<ReadbackPayload>();
    p->base = 0x08000000;
    p->total = total;
    p->appDir = "/app";
    Post(kCmdReadback, p);
    RunJob();
  }
  std::vector<std::string> Log() const { return sink.LogsOf(LogBox::MemoLuaOut); }
};

TEST(ReadbackSizeTest, RefusesZeroAndMoreThan16MB) {
  EXPECT_FALSE(ReadbackSizeAllowed(0));
  EXPECT_TRUE(ReadbackSizeAllowed(1024));
  EXPECT_TRUE(ReadbackSizeAllowed(16u * 1024 * 1024));
  EXPECT_FALSE(ReadbackSizeAllowed(16u * 1024 * 1024 + 1));
  EXPECT_EQ(ReadbackFileName(0x08000000, 64 * 1024), "read_0x08000000_64kB");
  EXPECT_EQ(ReadbackFileName(0x1FFF7800, 1024), "read_0x1FFF7800_1kB");
}

TEST_F(ReadbackJobTest, ReadsInChunksOf1024IntoTheNamedFile) {
  Read(0x08000000, 3 * 1024);
  const auto reads = Sent(kFnMemoryRead);
  ASSERT_EQ(reads.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(GetU32(&reads[i][4]), 0x08000000 + 1024 * i);
    EXPECT_EQ(GetU32(&reads[i][8]), 1024u);
  }
  const std::string path = "/app/read_0x08000000_3kB";
  ASSERT_TRUE(files.written.count(path));
  EXPECT_EQ(files.written[path], Bytes(peer.target.begin(), peer.target.begin() + 3072));
  const auto log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].starts_with("传输成功 (") && log[0].ends_with(" s) 3KB")) << log[0];
  EXPECT_EQ(sink.labels["LabelTransFile"], log[0]);
  EXPECT_EQ(log[1], "保存到文件: " + path);
  EXPECT_EQ(sink.percent, (std::vector<int>{0, 33, 66, 100, 100}));
}

// A reply the decoder does not store is no reply: it is read again, and the
// file holds the target's bytes, not what the buffer held before.
TEST_F(ReadbackJobTest, RefusedRepliesAreReadAgain) {
  const struct {
    const char* what;
    std::function<void(Bytes&)> bend;
  } cases[] = {
      {"status", [](Bytes& r) { r[3] = 1; }},
      {"address beyond the buffer", [](Bytes& r) { PutU32(&r[4], GetU32(&r[4]) - 4); }},
      {"flag byte", [](Bytes& r) { r[12] = 1; }},
      {"address a few bytes off", [](Bytes& r) { PutU32(&r[4], GetU32(&r[4]) + 4); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files.written.clear();
    sink.logs.clear();
    int bent = 0;
    peer.bend = [&](const Bytes& req, Bytes& reply) {
      if (req[1] != kFnMemoryRead || GetU32(&req[4]) != 0x08000400 || bent++ >= 3) return;
      c.bend(reply);
      reply.resize(reply.size() - 2);
      AppendCrc(reply);
    };
    Read(0x08000000, 2048);
    EXPECT_EQ(bent, 4);
    EXPECT_EQ(files.written["/app/read_0x08000000_2kB"], Bytes(peer.target.begin(), peer.target.begin() + 2048));
  }
}

// Lost and refused answers alike are misses of the block: after the first
// full wait and twelve quarter waits the job ends, with no file.
TEST_F(ReadbackJobTest, ABlockMissedThirteenTimesEndsTheJobWithoutAFile) {
  int bent = 0;
  peer.bend = [&](const Bytes& req, Bytes& reply) {
    if (++bent % 2 == 1) {
      reply.clear();  // lost
    } else {          // refused
      reply[3] = 2;
      reply.resize(reply.size() - 2);
      AppendCrc(reply);
    }
  };
  const uint32_t start = clock.now;
  Read(0x08000000, 8 * 1024);
  EXPECT_EQ(bent, 13);
  EXPECT_GE(clock.now - start, 1001u + 6 * 250u);
  EXPECT_TRUE(files.written.empty());
  EXPECT_EQ(Log(), std::vector<std::string>{"通信超时 "});
  EXPECT_EQ(sink.labels["LabelTransFile"], "通信超时 ");
}

TEST_F(ReadbackJobTest, ASizeOf1KBNamesThe1kBFileAndBadSizesAreRefused) {
  Read(0x08000000, 1024);
  EXPECT_EQ(Sent(kFnMemoryRead).size(), 1u);
  EXPECT_TRUE(files.written.count("/app/read_0x08000000_1kB"));

  for (uint64_t total : {0ull, 16ull * 1024 * 1024 + 1024}) {
    transport.sent.clear();
    answered = 0;
    sink.logs.clear();
    EXPECT_FALSE(PostReadback(mailbox, 0x08000000, total, "/app"));
    EXPECT_FALSE(mailbox.Posted());
    ReadUnchecked(uint32_t(total));
    EXPECT_TRUE(transport.sent.empty());
    EXPECT_EQ(Log(), std::vector<std::string>{"读取大小须在1KB到16384KB之间"});
    EXPECT_EQ(sink.finished.back().result, JobResult::Refused);
  }
  // A range past the top of the address space would wrap to address 0.
  EXPECT_FALSE(PostReadback(mailbox, 0xFFFFFC00, 2048, "/app"));
  EXPECT_TRUE(PostReadback(mailbox, 0xFFFFFC00, 1024, "/app"));
}

TEST_F(ReadbackJobTest, AFailedWriteIsReported) {
  files.failWrites = true;
  Read(0x08000000, 1024);
  EXPECT_EQ(Log().back(), "保存文件失败: /app/read_0x08000000_1kB (No space left on device)");
}

}  // namespace
