// The transfer jobs against the simulated instrument: real sockets, real
// files; the clock is moved on only where a test waits for time-outs.
#include <gtest/gtest.h>

#include <filesystem>

#include "link/frame.h"
#include "link/registers.h"
#include "sim_harness.h"

using namespace korvato;
using namespace korvato::test;
namespace fs = std::filesystem;

namespace {

struct SimTest : ::testing::Test {
  TempDir dir;
  ForkedSim sim;
  SimLink link;

  void SetUp() override {
    if (SimBinary().empty()) GTEST_SKIP() << "korvato-sim is not built";
    ASSERT_FALSE(dir.path.empty());
  }
  void StartUdp(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--udp", "127.0.0.1:0", "--fs", dir / "fs"};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(sim.Start(SimBinary(), args)) << sim.error;
    ASSERT_TRUE(link.OpenUdp(sim.udpPort));
  }
  void StartPty(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--no-udp", "--pty", dir / "tty", "--fs", dir / "fs"};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(sim.Start(SimBinary(), args)) << sim.error;
    ASSERT_TRUE(link.OpenPty(dir / "tty"));
  }
  std::vector<std::string> Log(LogBox box = LogBox::MemoLuaOut) const { return link.sink.LogsOf(box); }
  size_t SentOf(uint8_t fn) const { return std::count(link.sentFunctions.begin(), link.sentFunctions.end(), fn); }
};

// --- files ------------------------------------------------------------------

struct SimFileTest : SimTest {
  std::shared_ptr<FileListPayload> list = std::make_shared<FileListPayload>();
  std::string app;

  void SetUp() override {
    SimTest::SetUp();
    if (IsSkipped()) return;
    app = dir / "app";
    list->appDir = app;
  }
  void Folder(const std::string& rel) {
    fs::create_directories(app + "/" + rel);
    list->entries.push_back({"", app + "/" + rel, "Dir"});
  }
  // `rel` empty: the application directory itself.
  void File(const std::string& rel, const std::string& name, const Bytes& content) {
    const std::string folder = rel.empty() ? app : app + "/" + rel;
    WriteWholeFile(folder + "/" + name, content);
    list->entries.push_back({name, folder, "File"});
  }
  void Transfer(int limitMs = 60000) {
    link.Post(kCmdFileTransfer, list);
    ASSERT_TRUE(link.RunJob(limitMs)) << "file job did not end";
  }
  std::string OnInstrument(const std::string& rel) const { return sim.fsRoot + "/KORVATO/" + rel; }
};

TEST_F(SimFileTest, AFolderTreeLandsByteForByteAndIsNotSentTwice) {
  StartUdp();
  Folder("Programmer");
  Folder("Programmer/Empty");
  Folder("Programmer/Device");
  File("Programmer", "small.lua", Pattern(100, 1));
  File("Programmer/Device", "d3000.bin", Pattern(3000, 2));
  File("", "big.bin", Pattern(1 << 20, 3));
  Transfer();

  EXPECT_TRUE(fs::is_directory(OnInstrument("Programmer/Empty")));
  EXPECT_EQ(ReadWholeFile(OnInstrument("Programmer/small.lua")), Pattern(100, 1));
  EXPECT_EQ(ReadWholeFile(OnInstrument("Programmer/Device/d3000.bin")), Pattern(3000, 2));
  EXPECT_EQ(ReadWholeFile(OnInstrument("big.bin")), Pattern(1 << 20, 3));
  ASSERT_FALSE(Log().empty());
  EXPECT_TRUE(Log().back().starts_with("传输成功 (")) << Log().back();
  EXPECT_TRUE(Log().back().ends_with(" s) 共6个文件")) << Log().back();

  link.sentFunctions.clear();
  link.sink.logs.clear();
  Transfer();
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "  文件相同"), 3);
  // One block an entry: the header block of each file, nothing after it.
  EXPECT_EQ(SentOf(kFnBlockWrite), list->entries.size());
}

TEST_F(SimFileTest, TwoLostRepliesAreResent) {
  StartUdp({"--drop-nth", "40,700"});
  link.fastTimeouts = true;
  File("", "big.bin", Pattern(1 << 20, 4));
  Transfer();
  EXPECT_EQ(ReadWholeFile(OnInstrument("big.bin")), Pattern(1 << 20, 4));
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "--继续重传"), 2);
  EXPECT_TRUE(log.back().starts_with("传输成功 ("));
}

TEST_F(SimFileTest, ABlockThatIsNeverAnsweredEndsTheTransfer) {
  StartUdp({"--drop-nth", "200,201,202,203,204,205,206,207,208,209,210,211,212"});  // one block, every send
  link.fastTimeouts = true;
  File("", "big.bin", Pattern(1 << 20, 5));
  File("", "after.lua", Pattern(10, 6));
  Transfer();
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "--继续重传"), 12);
  EXPECT_EQ(log.back(), "--通信超时，终止");
  EXPECT_EQ(link.sink.labels["LabelTransFile"], "通信超时 0:/KORVATO/big.bin");
  EXPECT_FALSE(fs::exists(OnInstrument("after.lua")));
}

// --- Lua image ---------------------------------------------------------------

TEST_F(SimTest, ALuaProgramIsStoredInBlocks) {
  StartUdp();
  std::string program = "-- stored\n";
  while (program.size() < 2500) program += "x = (x or 0) + 1\n";
  PostLuaImage(link.mailbox, Bytes(program.begin(), program.end()), kBlockStoreLua);
  ASSERT_TRUE(link.RunJob(5000));
  EXPECT_EQ(Log(), std::vector<std::string>{"下载成功"});
  EXPECT_EQ(SentOf(kFnBlockWrite), 3u);
  const Bytes stored = ReadWholeFile(sim.fsRoot + "/user.lua");
  EXPECT_EQ(std::string(stored.begin(), stored.end()), program);
}

// --- read-back ----------------------------------------------------------------

struct SimReadbackTest : SimTest {
  Bytes image = Pattern(64 * 1024, 9);
  void SetUp() override {
    SimTest::SetUp();
    if (IsSkipped()) return;
    WriteWholeFile(dir / "target.bin", image);
    StartUdp({"--target-image", dir / "target.bin", "--target-base", "0x08000000"});
  }
  void Read(uint32_t total) {
    auto p = std::make_shared<ReadbackPayload>();
    p->base = 0x08000000;
    p->total = total;
    p->appDir = dir.path;
    link.Post(kCmdReadback, p);
    ASSERT_TRUE(link.RunJob(30000));
  }
};

TEST_F(SimReadbackTest, SixtyFourKilobytesLandInTheNamedFile) {
  Read(64 * 1024);
  EXPECT_EQ(ReadWholeFile(dir / "read_0x08000000_64kB"), image);
  EXPECT_EQ(SentOf(kFnMemoryRead), 64u);
  EXPECT_EQ(Log().back(), "保存到文件: " + (dir / "read_0x08000000_64kB"));
}

TEST_F(SimReadbackTest, OneKilobyteIsOneRead) {
  Read(1024);
  EXPECT_EQ(ReadWholeFile(dir / "read_0x08000000_1kB"), Bytes(image.begin(), image.begin() + 1024));
  EXPECT_EQ(SentOf(kFnMemoryRead), 1u);
}

// --- firmware upgrade -------------------------------------------------------

struct SimUpgradeTest : SimTest {
  void EnterBoot() {
    link.mailbox.PostWrite(SYS_CMD, kSysCmdEnterBoot);
    ASSERT_TRUE(link.RunJob(5000));
  }
  void Upgrade(const Bytes& image, int limitMs = 60000) {
    ASSERT_TRUE(link.jobs.upgrade.SetImage(image, "fw.bin"));
    link.core.worker.SetState(kUpgStart);
    ASSERT_TRUE(link.Run([&] { return link.core.worker.state() == kIdle; }, limitMs));
  }
  std::vector<std::string> MainLog() const { return Log(LogBox::MainMemo1); }
};

TEST_F(SimUpgradeTest, ThreeHundredThousandBytesInThreeSectorsAnd586Records) {
  StartPty({"--firmware-out", dir / "fw.out"});
  EnterBoot();
  const Bytes image = Pattern(300000, 11);
  Upgrade(image);
  const auto log = MainLog();
  EXPECT_EQ(log.back(), "5.升级成功，已复位");
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with(" --擦除扇区成功"); }), 3);
  EXPECT_EQ(SentOf(kFnFileRecord), 586u);
  EXPECT_EQ(ReadWholeFile(dir / "fw.out"), image);
}

TEST_F(SimUpgradeTest, AMultipleOf512EndsWithARecordOfLengthZero) {
  StartPty({"--firmware-out", dir / "fw.out"});
  EnterBoot();
  link.keepFrames = true;
  const Bytes image = Pattern(1024, 12);
  Upgrade(image);
  std::vector<uint16_t> lengths;
  for (const auto& f : link.sentFrames)
    if (f[1] == kFnFileRecord) lengths.push_back(GetU16(&f[8]));
  EXPECT_EQ(lengths, (std::vector<uint16_t>{512, 512, 0}));
  EXPECT_EQ(ReadWholeFile(dir / "fw.out"), image);
  EXPECT_EQ(MainLog().back(), "5.升级成功，已复位");
}

TEST_F(SimUpgradeTest, ADeadInstrumentGivesNoAnswer) {
  StartPty({"--drop-rate", "1"});
  Upgrade(Pattern(2000, 13), 5000);
  EXPECT_EQ(MainLog().back(), "设备无应答");
  EXPECT_EQ(link.sink.labels["LabelUpgrade"], "设备无应答");
}

// Two instruments on two ptys: the "cable" is pulled from the first after its
// commit and plugged into the second, which the loop then upgrades too.
TEST_F(SimUpgradeTest, TheBatchLoopUpgradesTwoInstrumentsInTurn) {
  ForkedSim second;
  StartPty({"--firmware-out", dir / "fw1.out"});
  ASSERT_TRUE(second.Start(SimBinary(),
                           {"--no-udp", "--pty", dir / "tty2", "--fs", dir / "fs2", "--firmware-out", dir / "fw2.out"}))
      << second.error;
  ASSERT_TRUE(link.OpenPty(dir / "tty2"));
  EnterBoot();
  ASSERT_TRUE(link.OpenPty(dir / "tty"));
  EnterBoot();

  link.fastTimeouts = true;
  link.settings.autoUpgrade = true;
  bool pulled = false;
  link.onReopen = [&] {
    if (pulled) link.OpenPty(dir / "tty2");
  };
  const Bytes image = Pattern(200000, 14);
  ASSERT_TRUE(link.jobs.upgrade.SetImage(image, "fw.bin"));
  link.core.worker.SetState(kUpgStart);
  auto completed = [&] {
    const auto log = MainLog();
    return int(std::count(log.begin(), log.end(), "4.程序传输完成"));
  };
  ASSERT_TRUE(link.Run([&] { return completed() == 1; }, 60000));
  link.Close();  // the cable comes out
  pulled = true;
  ASSERT_TRUE(link.Run([&] { return completed() == 2; }, 60000));
  StopUpgrade(link.core.worker);

  EXPECT_EQ(ReadWholeFile(dir / "fw1.out"), image);
  EXPECT_EQ(ReadWholeFile(dir / "fw2.out"), image);
  const auto log = MainLog();
  // After each instrument the loop waits for the cable to go.
  EXPECT_EQ(std::count(log.begin(), log.end(), "6.等待USB线移除"), 2);
  for (const char* line : {"-USB线已经移除", "7.等待USB线插上"})
    EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << line;
  EXPECT_EQ(link.sink.finished.back().result, JobResult::Cancelled);
}

}  // namespace
