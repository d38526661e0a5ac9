#include "job_fixture.h"
#include "link/frame.h"
#include "transfer/instrument_path.h"

using namespace korvato;
using namespace korvato::test;

namespace {

TEST(InstrumentPathTest, MapsPathsInsideTheApplicationDirectory) {
  const struct {
    const char* pc;
    const char* app;
    std::optional<std::string> expected;
  } cases[] = {
      {"C:\\app\\Programmer\\Device\\x.lua", "C:\\app", "0:/KORVATO/Programmer/Device/x.lua"},
      {"/app/Programmer/x.lua", "/app/", "0:/KORVATO/Programmer/x.lua"},
      {"/app", "/app", "0:/KORVATO"},
      {"/app2/x.lua", "/app", std::nullopt},
      {"/other/x.lua", "/app", std::nullopt},
      {"/app/../etc/passwd", "/app", std::nullopt},
      {"/app/a/..", "/app", std::nullopt},
      {"/app/a..b/x", "/app", "0:/KORVATO/a..b/x"},
      {"/app//a//x/", "/app", "0:/KORVATO/a/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(InstrumentPath(c.pc, c.app), c.expected) << c.pc;
  EXPECT_EQ(PcPath({"", "/app/F", "Dir"}), "/app/F");
  EXPECT_EQ(PcPath({"x.lua", "/app/F", "File"}), "/app/F/x.lua");
}

struct FileJobTest : JobFixture {
  std::shared_ptr<FileListPayload> list = std::make_shared<FileListPayload>();

  FileJobTest() { list->appDir = "/app"; }
  void AddFolder(const std::string& folder) { list->entries.push_back({"", folder, "Dir"}); }
  void AddFile(const std::string& folder, const std::string& name, Bytes content) {
    files.files[folder + "/" + name] = std::move(content);
    list->entries.push_back({name, folder, "File"});
  }
  void Transfer() {
    Post(kCmdFileTransfer, list);
    RunJob();
  }
  std::vector<std::string> Log() const { return sink.LogsOf(LogBox::MemoLuaOut); }
};

// A 3000-byte file whose path makes a 40-byte header.
TEST_F(FileJobTest, CopiesFoldersAndFilesInTheirBlocks) {
  AddFolder("/app/Programmer");
  AddFolder("/app/Programmer/Device");
  AddFile("/app/Programmer", "s.lua", Pattern(100, 1));
  AddFile("/app", "abcd.bin", Pattern(3000, 2));
  AddFile("/app/程序", "x.lua", Pattern(10, 3));
  Transfer();

  EXPECT_EQ(peer.folders, (std::set<std::string>{"0:/KORVATO/Programmer", "0:/KORVATO/Programmer/Device"}));
  EXPECT_EQ(peer.files["0:/KORVATO/Programmer/s.lua"], Pattern(100, 1));
  EXPECT_EQ(peer.files["0:/KORVATO/abcd.bin"], Pattern(3000, 2));
  EXPECT_EQ(peer.files[*codec.ToCp936("0:/KORVATO/程序/x.lua")], Pattern(10, 3));

  const auto blocks = Sent(kFnBlockWrite);
  ASSERT_EQ(blocks.size(), 7u);
  // A folder: one block of its path and a 00 byte.
  const std::string folder = "0:/KORVATO/Programmer/Device";
  EXPECT_EQ(GetU16(&blocks[1][2]), kBlockFolder);
  EXPECT_EQ(GetU32(&blocks[1][4]), folder.size() + 1);
  EXPECT_EQ(Bytes(blocks[1].begin() + 16, blocks[1].end() - 2), FolderImage(folder));
  // The small file goes in one block with its header.
  const Bytes& small = blocks[2];
  EXPECT_EQ(GetU16(&small[2]), kBlockFile);
  EXPECT_EQ(GetU32(&small[16]), 100u);
  const Md5Digest md5 = QtMd5(Pattern(100, 1).data(), 100);
  EXPECT_TRUE(std::equal(md5.begin(), md5.end(), small.begin() + 20));
  EXPECT_EQ(small[36], 27);  // "0:/KORVATO/Programmer/s.lua"
  EXPECT_EQ(GetU32(&small[12]), 21u + 27 + 100);
  // 3000 bytes behind a 40-byte header: 1064, 1024, 952 with offsets 0, 1024, 2048.
  const uint32_t lengths[] = {1064, 1024, 952}, offsets[] = {0, 1024, 2048};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GetU32(&blocks[3 + i][4]), 3040u);
    EXPECT_EQ(GetU32(&blocks[3 + i][8]), offsets[i]);
    EXPECT_EQ(GetU32(&blocks[3 + i][12]), lengths[i]);
  }

  const std::vector<std::string> expected = {"0:/KORVATO/Programmer",
                                             "  传输成功",
                                             "0:/KORVATO/Programmer/Device",
                                             "  传输成功",
                                             "0:/KORVATO/Programmer/s.lua (100)",
                                             "  传输成功",
                                             "0:/KORVATO/abcd.bin (3000)",
                                             "  传输成功",
                                             "0:/KORVATO/程序/x.lua (10)",
                                             "  传输成功"};
  auto log = Log();
  ASSERT_EQ(log.size(), expected.size() + 1);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.end() - 1), expected);
  EXPECT_TRUE(log.back().starts_with("传输成功 (")) << log.back();
  EXPECT_TRUE(log.back().ends_with(" s) 共5个文件")) << log.back();
  EXPECT_EQ(sink.labels["LabelTransFile"], log.back());
  // The bar follows the bytes: 3110 of content and one for each of the five
  // entries; the 3000-byte file moves it block by block.
  EXPECT_EQ(sink.percent, (std::vector<int>{0, 0, 0, 3, 36, 69, 99, 100, 100}));

  // Again: every file is the same, so only its first block goes out.
  transport.sent.clear();
  answered = 0;
  sink.logs.clear();
  Transfer();
  EXPECT_EQ(Sent(kFnBlockWrite).size(), 5u);
  log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "  文件相同"), 3);
}

TEST_F(FileJobTest, EntriesThatCannotBeReadAreReportedAndSkipped) {
  AddFile("/app", "gone.lua", {});
  files.files.erase("/app/gone.lua");
  AddFile("/app", "locked.lua", Pattern(10));
  files.unreadable.insert("/app/locked.lua");
  AddFile("/app", "huge.bin", {});
  files.fakeSizes["/app/huge.bin"] = kMaxTransferFile + 1;
  list->entries.push_back({"x.lua", "/elsewhere", "File"});
  AddFile("/app", "ok.lua", Pattern(10));
  AddFile("/app", "edge.bin", Pattern(5));
  files.fakeSizes["/app/edge.bin"] = kMaxTransferFile;  // the largest that may go
  Transfer();

  // Nothing went out for the failed entries: no empty file replaced a good one.
  const auto blocks = Sent(kFnBlockWrite);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(peer.files.size(), 2u);
  EXPECT_TRUE(peer.files.count("0:/KORVATO/ok.lua"));
  const auto log = Log();
  for (const char* line : {"文件打开失败 0:/KORVATO/gone.lua", "文件打开失败 0:/KORVATO/locked.lua",
                           "文件过大 0:/KORVATO/huge.bin", "路径不在程序目录内 /elsewhere/x.lua"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
  EXPECT_TRUE(log.back().starts_with("传输部分失败 (")) << log.back();
  EXPECT_TRUE(log.back().ends_with(" s) 共6个文件，失败4个")) << log.back();
  EXPECT_EQ(sink.percent.back(), 100);
}

TEST_F(FileJobTest, LostRepliesAreResentWithTheSameBlock) {
  AddFile("/app", "a.bin", Pattern(5000));
  AddFile("/app", "b.bin", Pattern(10));
  peer.dropNth = {2, 3, 4};  // the second block of a.bin, three times
  Transfer();
  EXPECT_EQ(peer.files["0:/KORVATO/a.bin"], Pattern(5000));
  EXPECT_EQ(peer.files["0:/KORVATO/b.bin"], Pattern(10));
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "--继续重传"), 3);
  // Each resend repeats the block.
  const auto blocks = Sent(kFnBlockWrite);
  EXPECT_EQ(blocks[1], blocks[2]);
  EXPECT_EQ(blocks[2], blocks[3]);
  EXPECT_TRUE(log.back().starts_with("传输成功 ("));
}

// Each block has its own sends: losses on different blocks do not add
// up.
TEST_F(FileJobTest, LossesOnDifferentBlocksDoNotAddUp) {
  AddFile("/app", "a.bin", Pattern(5000));
  AddFile("/app", "b.bin", Pattern(10));
  peer.dropNth = {1, 3, 5, 7};  // one loss on each of four different blocks
  Transfer();
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "--继续重传"), 4);
  EXPECT_TRUE(peer.files.count("0:/KORVATO/b.bin"));
}

// The first wait is the whole 3001 ms, each resend waits a quarter of it:
// a silent block ends the job after four full waits, as ever, with twelve
// resends in between.
TEST_F(FileJobTest, ABlockUnansweredForFourFullWaitsEndsTheJob) {
  AddFile("/app", "a.bin", Pattern(5000));
  AddFile("/app", "b.bin", Pattern(10));
  for (int n = 3; n <= 15; ++n) peer.dropNth.insert(n);  // the second block, thirteen times
  const uint32_t start = clock.now;
  Transfer();
  EXPECT_GE(clock.now - start, 3001u + 12 * 750u);
  EXPECT_LT(clock.now - start, 4 * 3001u + 1000);
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "--继续重传"), 12);
  EXPECT_EQ(log.back(), "--通信超时，终止");
  EXPECT_EQ(sink.labels["LabelTransFile"], "通信超时 0:/KORVATO/a.bin");
  EXPECT_FALSE(peer.files.count("0:/KORVATO/b.bin"));
}

TEST_F(FileJobTest, AWriteFailureEndsTheJob) {
  AddFile("/app", "a.bin", Pattern(10));
  AddFile("/app", "b.bin", Pattern(10));
  peer.forcedResult = 2;
  Transfer();
  EXPECT_EQ(Sent(kFnBlockWrite).size(), 1u);
  EXPECT_EQ(sink.labels["LabelTransFile"], "  写入失败 0:/KORVATO/a.bin");
  EXPECT_EQ(Log().back(), "  写入失败 0:/KORVATO/a.bin");
}

TEST_F(FileJobTest, WithTheFileLogOffOnlyFailuresAndTheSummaryAreLogged) {
  sink.fileLog = false;
  AddFolder("/app/F");
  AddFile("/app", "gone.lua", {});
  files.files.erase("/app/gone.lua");
  Transfer();
  const auto log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "文件打开失败 0:/KORVATO/gone.lua");
  EXPECT_TRUE(log[1].ends_with("共2个文件，失败1个"));
}

TEST_F(FileJobTest, PathsTooLongForTheHeaderAreRefused) {
  const std::string name(250, 'n');
  AddFile("/app", name, Pattern(10));
  Transfer();
  EXPECT_TRUE(Sent(kFnBlockWrite).empty());
  EXPECT_EQ(Log().front(), "路径过长 0:/KORVATO/" + name);
}

// Names that would reach the instrument as something else fail alone; the
// others go.
TEST_F(FileJobTest, NamesThatWouldChangeOnTheWayFailAndTheRestGoes) {
  AddFile("/app/d", "😀.txt", Pattern(3, 1));
  AddFile("/app/d", "😁.txt", Pattern(3, 2));
  AddFile("/app/d", "한.txt", Pattern(3, 3));
  AddFile("/app/d", "back\\slash.txt", Pattern(3, 4));
  AddFile("/app/d", "中文.txt", Pattern(3, 5));
  AddFile("/app/d/", "中文.txt", Pattern(3, 6));  // another PC path, the same instrument path
  AddFile("/app/d", "中文.txt", Pattern(3, 5));   // the same entry twice is no clash
  Transfer();
  EXPECT_EQ(peer.files.size(), 1u);
  EXPECT_EQ(peer.files[*codec.ToCp936("0:/KORVATO/d/中文.txt")], Pattern(3, 5));
  const auto log = Log();
  for (const char* line : {"路径含GBK无法表示的字符 /app/d/😀.txt", "路径含GBK无法表示的字符 /app/d/😁.txt",
                           "路径含GBK无法表示的字符 /app/d/한.txt", "文件名含反斜杠 /app/d/back\\slash.txt",
                           "路径与另一文件重复 /app/d//中文.txt"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
  EXPECT_TRUE(log.back().ends_with(" s) 共7个文件，失败5个")) << log.back();
}

TEST_F(FileJobTest, EachReplyIsWaitedForAsLongAsAsked) {
  AddFile("/app", "a.bin", Pattern(5000));
  list->replyTimeoutMs = 40;
  peer.dropNth = {2, 3};
  const uint32_t start = clock.now;
  Transfer();
  EXPECT_EQ(peer.files["0:/KORVATO/a.bin"], Pattern(5000));
  EXPECT_GE(clock.now - start, 40u + 10u);  // the first wait whole, the resend's a quarter
  EXPECT_LT(clock.now - start, 200u);       // not the job's own 3001 ms
}

TEST_F(FileJobTest, StopTransferEndsTheJobAtOnce) {
  AddFile("/app", "a.bin", Pattern(100000));
  Post(kCmdFileTransfer, list);
  for (int i = 0; i < 20; ++i) Step();
  ASSERT_NE(core.worker.state(), kIdle);
  mailbox.PostRead(0x0008, 24);
  StopTransfer(core.worker);
  EXPECT_EQ(core.worker.state(), kIdle);
  EXPECT_FALSE(mailbox.Posted());
  ASSERT_FALSE(sink.finished.empty());
  EXPECT_EQ(sink.finished.back().result, JobResult::Cancelled);
  // The job and the read it replaced each end cancelled.
  ASSERT_GE(sink.completions.size(), 2u);
  EXPECT_EQ(sink.completions.back().outcome, Outcome::Cancelled);
  const size_t sent = transport.sent.size();
  Step();
  EXPECT_EQ(transport.sent.size(), sent);
}

}  // namespace
