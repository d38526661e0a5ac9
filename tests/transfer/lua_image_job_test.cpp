#include "job_fixture.h"
#include "link/frame.h"

using namespace korvato;
using namespace korvato::test;

namespace {

using LuaImageJobTest = JobFixture;

TEST_F(LuaImageJobTest, StoresAProgramInBlocksOf1024) {
  const Bytes image = Pattern(2500);
  PostLuaImage(mailbox, image, kBlockStoreLua);
  RunJob();
  const auto blocks = Sent(kFnBlockWrite);
  ASSERT_EQ(blocks.size(), 3u);
  const uint32_t offsets[] = {0, 1024, 2048}, lengths[] = {1024, 1024, 452};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(GetU16(&blocks[i][2]), kBlockStoreLua);
    EXPECT_EQ(GetU32(&blocks[i][4]), 2500u);
    EXPECT_EQ(GetU32(&blocks[i][8]), offsets[i]);
    EXPECT_EQ(GetU32(&blocks[i][12]), lengths[i]);
  }
  EXPECT_EQ(peer.luaImage, image);
  EXPECT_EQ(sink.LogsOf(LogBox::MemoLuaOut), std::vector<std::string>{"下载成功"});
}

TEST_F(LuaImageJobTest, AnImageThatGetsNoReplyFailsAfter501ms) {
  for (const uint16_t kind : {kBlockRunLua, kBlockStoreLua}) {
    peer.dead = true;
    sink.logs.clear();
    PostLuaImage(mailbox, Pattern(100), kind);
    const uint32_t start = clock.now;
    RunJob();
    EXPECT_EQ(Sent(kFnBlockWrite).size(), 1u) << kind;
    EXPECT_GE(clock.now - start, 501u);
    EXPECT_LE(clock.now - start, 505u);
    EXPECT_EQ(sink.LogsOf(LogBox::MemoLuaOut), std::vector<std::string>{"通信超时，下载失败"}) << kind;
    transport.sent.clear();
    answered = 0;
  }
}

TEST_F(LuaImageJobTest, ARunTextThatArrivesLogsNothing) {
  PostLuaImage(mailbox, Pattern(1024), kBlockRunLua);
  RunJob();
  EXPECT_EQ(Sent(kFnBlockWrite).size(), 1u);
  EXPECT_EQ(peer.luaKind, kBlockRunLua);
  EXPECT_TRUE(sink.logs.empty());
}

TEST_F(LuaImageJobTest, ACommandWithoutImageReturnsToIdle) {
  Post(kCmdLuaImage, nullptr);
  RunJob();
  EXPECT_TRUE(transport.sent.empty());
}

}  // namespace
