#include "job_fixture.h"
#include "link/crc.h"
#include "link/frame.h"
#include "link/registers.h"

using namespace korvato;
using namespace korvato::test;

namespace {

struct UpgradeJobTest : JobFixture {
  void Upgrade(Bytes image, int maxSteps = 10'000'000) {
    ASSERT_TRUE(jobs.upgrade.SetImage(std::move(image), "fw.bin"));
    core.worker.SetState(kUpgStart);
    for (int i = 0; i < maxSteps && core.worker.state() != kIdle; ++i) Step();
  }
  std::vector<std::string> Log() const { return sink.LogsOf(LogBox::MainMemo1); }
};

TEST_F(UpgradeJobTest, WritesTheImageThroughTheBootLoader) {
  const Bytes image = Pattern(300000);
  Upgrade(image);
  EXPECT_EQ(core.worker.state(), kIdle);
  EXPECT_EQ(peer.fileInfo, (std::vector<uint16_t>{0x0000, 0x0802, 0x0000, 0x0004, 0x93E0}));
  EXPECT_EQ(peer.erased, (std::vector<uint16_t>{0, 1, 2}));
  ASSERT_EQ(peer.records.size(), 586u);
  for (size_t i = 0; i < peer.records.size(); ++i) EXPECT_EQ(peer.records[i].first, i);
  EXPECT_EQ(peer.records.back().second, 480);
  EXPECT_EQ(peer.firmware, image);
  EXPECT_TRUE(peer.committed);
  EXPECT_TRUE(peer.resetDone);
  const std::vector<std::string> expected = {
      "程序文件名:fw.bin",  "1.传送文件信息",     " -- 文件信息传送OK",    "2.开始擦除Flash", " --擦除扇区成功, 0",
      " --擦除扇区成功, 1", " --擦除扇区成功, 2", "3.开始传输程序文件...", "4.程序传输完成",  "5.升级成功，已复位"};
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(sink.labels["LabelUpgrade"], "5.升级成功，已复位");
  // Progress is b × 512 × 100 / S after each record but the last.
  std::vector<std::string> progress;
  for (const auto& [label, text] : sink.labelHistory)
    if (label == "LabelUpgrade" && text.starts_with("进度：")) progress.push_back(text);
  ASSERT_EQ(progress.size(), 585u);
  EXPECT_EQ(progress.front(), "进度：0%");
  EXPECT_EQ(progress.back(), "进度：99%");
  EXPECT_EQ(sink.labels["LabelUPDTime"].rfind("耗时：", 0), 0u);
  EXPECT_FALSE(mailbox.Posted());
}

TEST_F(UpgradeJobTest, AMultipleOf512EndsWithAnEmptyRecord) {
  const Bytes image = Pattern(1024);
  Upgrade(image);
  EXPECT_EQ(peer.erased, (std::vector<uint16_t>{0}));
  EXPECT_EQ(peer.records, (std::vector<std::pair<uint16_t, uint16_t>>{{0, 512}, {1, 512}, {2, 0}}));
  EXPECT_EQ(peer.firmware, image);
  // Every record frame is 524 bytes, the empty one too.
  for (const auto& f : Sent(kFnFileRecord)) EXPECT_EQ(f.size(), 524u);
}

TEST_F(UpgradeJobTest, ADeadInstrumentEndsWithNoAnswer) {
  peer.dead = true;
  mailbox.PostRead(0x0008, 24);
  const uint32_t start = clock.now;
  Upgrade(Pattern(2000));
  EXPECT_EQ(core.worker.state(), kIdle);
  EXPECT_GT(clock.now - start, 500u);
  EXPECT_LT(clock.now - start, 510u);
  EXPECT_EQ(Log().back(), "设备无应答");
  EXPECT_EQ(sink.labels["LabelUpgrade"], "设备无应答");
  EXPECT_FALSE(mailbox.Posted());
}

TEST_F(UpgradeJobTest, AnExceptionToTheFileInfoSaysSoAtOnce) {
  peer.bend = [](const Bytes& request, Bytes& reply) {
    if (request[1] != 0x10) return;
    reply = {0x01, 0x90, 0x02};
    AppendCrc(reply);
  };
  const uint32_t start = clock.now;
  Upgrade(Pattern(2000));
  EXPECT_LT(clock.now - start, 20u);
  EXPECT_EQ(Log().back(), "设备拒绝文件信息 (异常 2)，是否处于Boot模式？");
  EXPECT_EQ(sink.finished.back().result, JobResult::Failed);
}

TEST_F(UpgradeJobTest, LostRecordsAreResentThenAnUnansweredOneFailsTheUpgrade) {
  // Requests: 1 info, 2 erase, 3… records. Record 1 is lost twice and then
  // arrives; record 3 is lost at each of its nine sends (a full wait and
  // eight quarter waits: the three full waits of old).
  peer.dropNth = {4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  Upgrade(Pattern(4000));
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), " --应答超时"), 11);
  EXPECT_EQ(log.back(), " --程序写入异常");
  EXPECT_FALSE(peer.committed);
}

TEST_F(UpgradeJobTest, AnEraseThatNeverAnswersFailsAfterThreeTries) {
  peer.bend = [](const Bytes& req, Bytes& reply) {
    if (req[1] == kFnWriteRegister) reply.clear();
  };
  Upgrade(Pattern(1000));
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), " --擦除失败, 0"), 3);
  EXPECT_EQ(Sent(kFnFileRecord).size(), 0u);
}

TEST_F(UpgradeJobTest, NoImageAsksForAFile) {
  jobs.upgrade.SetImage({}, "");
  core.worker.SetState(kUpgStart);
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(core.worker.state(), kUpgStart);
  EXPECT_EQ(sink.labels["LabelUpgrade"], "请打开文件！");
  EXPECT_TRUE(transport.sent.empty());
  StopUpgrade(core.worker);
  EXPECT_EQ(core.worker.state(), kIdle);
  ASSERT_FALSE(sink.finished.empty());
  EXPECT_EQ(sink.finished.back().result, JobResult::Cancelled);
  ASSERT_FALSE(sink.completions.empty());
  EXPECT_EQ(sink.completions.back().outcome, Outcome::Cancelled);
  EXPECT_FALSE(jobs.upgrade.SetImage(Bytes(kMaxUpgradeImage + 1), "big.bin"));
  EXPECT_TRUE(jobs.upgrade.SetImage(Bytes(kMaxUpgradeImage), "max.bin"));
}

// The batch loop: after each instrument the cable goes (probes unanswered),
// the port is reopened until the next instrument answers, and that one gets
// the same image.
TEST_F(UpgradeJobTest, TheBatchLoopUpgradesOneInstrumentAfterAnother) {
  settings.autoUpgrade = true;
  const Bytes image = Pattern(1500);
  std::vector<Bytes> upgraded;
  bool present = true;
  int probesAfterCommit = 0;
  // The cable is pulled after two answered probes; the next instrument comes
  // at the third reopen.
  peer.bend = [&](const Bytes& req, Bytes& reply) {
    if (!present) {
      reply.clear();
      return;
    }
    if (req[1] == kFnWriteRegister && GetU16(&req[2]) == UPG_COMMIT) {
      upgraded.push_back(peer.firmware);
      probesAfterCommit = 0;
    }
    if (req[1] == kFnReadRegisters && GetU16(&req[2]) == UPG_PROBE && ++probesAfterCommit > 2 && upgraded.size() < 2)
      present = false, reply.clear();
  };
  serial.onReopen = [&] {
    if (serial.reopens != 3) return;
    present = true;
    probesAfterCommit = -1'000'000;  // the new one answers until its own commit
  };
  ASSERT_TRUE(jobs.upgrade.SetImage(image, "fw.bin"));
  core.worker.SetState(kUpgStart);
  auto done = [&] {
    const auto log = Log();
    return std::count(log.begin(), log.end(), "4.程序传输完成") == 2;
  };
  for (int i = 0; i < 200000 && !done(); ++i) Step();
  ASSERT_EQ(upgraded.size(), 2u);
  EXPECT_EQ(upgraded[0], image);
  EXPECT_EQ(upgraded[1], image);
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "4.程序传输完成"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "6.等待USB线移除"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "-USB线已经移除"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "7.等待USB线插上"), 1);
  // No reset in the batch loop: the next instrument is the boot loader's.
  EXPECT_FALSE(peer.resetDone);
  EXPECT_EQ(serial.reopens, 3);
  // The second instrument stays: its probes are answered, no reopen.
  for (int i = 0; i < 3000; ++i) Step();
  EXPECT_EQ(core.worker.state() / 10, kUpgRemovalProbe / 10);
  EXPECT_EQ(serial.reopens, 3);
  StopUpgrade(core.worker);
  EXPECT_EQ(core.worker.state(), kIdle);
}

}  // namespace
