/*
 * Runs GenerateJob on variations of the fixture job and inspects what lands on disk, in the
 * returned outcome and in the log. Most inputs are real files, either fixtures or files made in a
 * scratch folder, so conversion, size limits, memory checks and naming are exercised together. The
 * output folder does not exist at the start of a test, and its absence afterwards is the proof
 * that a refused job wrote nothing.
 */
#include "programmer/job_output.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "base/cp936.h"
#include "algo_image.h"
#include "job_fixture.h"
#include "programmer/data_file.h"
#include "recording.h"
#include "scratch_dir.h"

namespace korvato {
namespace {

namespace fs = std::filesystem;
using test::fixtureJob;
using test::kFixtures;
using test::readFile;
using test::WriteAlgoImage;

// What boot.hex becomes when its gaps are filled with 0xFF: 4 data bytes, 4 fill, 2 data, 2 fill
// and 1 data make 13. The explicit length must follow any change of the bytes.
const std::string kBootImage("\x01\x02\x03\x04\xFF\xFF\xFF\xFF\x05\x06\xFF\xFF\xA5", 13);

// Upper case and padded to eight digits, the form the error messages use: 1000 would come out as
// 0x000003E8.
std::string HexText(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", unsigned(v));
  return text;
}

std::string md5(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toHex().toStdString();
}

// The order of the members matters, since dir is initialised from scratch. Only the parent of dir
// is created here; GenerateJob has to make dir itself.
class JobOutputTest : public ::testing::Test {
 protected:
  test::ScratchDir scratch;
  fs::path dir = scratch.path() / "out";
  test::RecordingLines log;
};

// The time is passed in so that the whole status file can be compared as one fixed text.
TEST_F(JobOutputTest, WritesDataFilesScriptAndStatusFile) {
  const JobOutcome out = GenerateJob(fixtureJob(), dir.string(), "demo", log, "2026-12-30 05:00:00");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.outputDataFiles[0], "fw.bin");
  EXPECT_EQ(out.outputDataFiles[2], "boot.bin");
  EXPECT_EQ(out.outputDataFiles[1], "");
  EXPECT_EQ(readFile((dir / "demo.lua").string()), readFile(kFixtures + "/golden_swd.lua"));
  EXPECT_EQ(readFile((dir / "fw.bin").string()), readFile(kFixtures + "/fw.bin"));
  EXPECT_EQ(readFile((dir / "boot.bin").string()), kBootImage);

  // The status file is code page 936 and is converted for the comparison. The script stays as raw
  // bytes, because its size and MD5 are taken over exactly what is on disk.
  const std::string status = Cp936ToUtf8(readFile(out.statusPath));
  const std::string script = readFile(out.scriptPath);
  // Row numbers in the text count from one, so index 2 is #3. Row #1 has no algorithm line: the
  // fixture gives no path for the variable AlgoFile_FLASH, while row #3 carries its path literally
  // and is listed without the quotes.
  const std::string expected =
      "器件: ST(意法半导体) / STM32F0 / STM32F030C8\r\n"
      "接口: SWD\r\n"
      "时间: 2026-12-30 05:00:00\r\n"
      "脚本: demo.lua  大小: " +
      std::to_string(script.size()) + "  MD5: " + md5(script) +
      "\r\n"
      "数据文件 #1: fw.bin  大小: 1024  MD5: " +
      md5(readFile(kFixtures + "/fw.bin")) +
      "\r\n"
      "数据文件 #3: boot.bin  大小: 13  MD5: " +
      md5(kBootImage) +
      "\r\n"
      "算法文件 #3: 0:/KORVATO/Programmer/Algo/X.FLM\r\n";
  EXPECT_EQ(status, expected);

  // Guards the iterator arithmetic below: the last four lines are compared as a block, and the
  // note at index 0 has to come before them.
  ASSERT_GE(log.lines.size(), 5u);
  EXPECT_EQ(log.lines[0], "注意 #3: 数据文件起始地址 0x08010000, 目标地址 0x0801ABCD");
  EXPECT_EQ(std::vector<std::string>(log.lines.end() - 4, log.lines.end()),
            (std::vector<std::string>{"生成烧录配置文件", "输出文件夹: " + dir.string(), "执行成功!",
                                      "请将上述文件复制到KORVATO的EMMC磁盘"}));
}

// Checks the hex loader against an independent converter, then against the constant, so a mistake
// in kBootImage would show up too.
TEST_F(JobOutputTest, HexImageMatchesSrecCat) {
  if (std::string(KORVATO_SREC_CAT).find("NOTFOUND") != std::string::npos) GTEST_SKIP() << "no srec_cat";
  const std::string hex = kFixtures + "/boot.hex";
  fs::create_directories(dir);
  const std::string bin = (dir / "srec.bin").string();
  // Fills the whole address span with 0xFF and lays the data over it, then shifts everything down
  // by the lowest address. Without that shift the binary would start with padding up to
  // 0x08010000.
  const std::string command = std::string(KORVATO_SREC_CAT) + " -disable-sequence-warnings '(' '" + hex +
                              "' -Intel -fill 0xFF -over '" + hex + "' -Intel ')' -offset - -minimum-addr '" + hex +
                              "' -Intel -o '" + bin + "' -Binary";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const DataImage image = LoadDataFile(hex);
  ASSERT_EQ(image.status, DataFileStatus::Ok);
  EXPECT_EQ(image.baseAddress, 0x08010000u);
  EXPECT_EQ(image.outputName, "boot.bin");
  EXPECT_EQ(image.bytes, readFile(bin));
  EXPECT_EQ(image.bytes, kBootImage);
}

TEST_F(JobOutputTest, DataFileFaultsStopBeforeAnythingIsWritten) {
  const std::string huge = scratch.file("huge.bin");
  { std::ofstream(huge, std::ios::binary) << "x"; }
  // Growing a one-byte file gives the wanted length without writing megabytes from the test.
  fs::resize_file(huge, kDataFileLimit + 1);
  const std::string justFits = scratch.file("fits.BIN");
  { std::ofstream(justFits, std::ios::binary) << "x"; }
  fs::resize_file(justFits, kDataFileLimit);

  const std::string tooLarge = "（最大 16776960 字节）";
  const struct {
    std::string file;
    std::string error;
  } cases[] = {
      {kFixtures + "/missing.bin", "读取数据文件失败 #3: " + kFixtures + "/missing.bin"},
      {"", "未选择数据文件 #3"},
      {kFixtures + "/broken.hex", "读取数据文件失败 #3: " + kFixtures + "/broken.hex"},
      {kFixtures + "/notes.txt", "未知文件格式 #3: " + kFixtures + "/notes.txt（须为 .bin 或 .hex）"},
      {kFixtures + "/sparse.hex", "文件过大 #3: " + kFixtures + "/sparse.hex" + tooLarge},  // 32 MB between its bytes
      {huge, "文件过大 #3: " + huge + tooLarge},
  };
  // All cases share one dir that must stay absent, so the accepted job has to come after the loop.
  // Row 1 remains valid throughout, which shows that a fault in row 3 is found before row 1's file
  // is written.
  for (const auto& c : cases) {
    JobInputs in = fixtureJob();
    in.rows[2].inputFile = c.file;
    log.lines.clear();
    const JobOutcome out = GenerateJob(in, dir.string(), "demo", log);
    EXPECT_FALSE(out.ok) << c.file;
    EXPECT_EQ(out.error, c.error) << c.file;
    EXPECT_EQ(log.lines.back(), c.error);
    EXPECT_FALSE(fs::exists(dir)) << c.file;
  }

  // The limit itself is still accepted; one byte more was refused above. The upper-case extension
  // is recognised and kept in the output name.
  JobInputs in = fixtureJob();
  in.rows[2].inputFile = justFits;
  const JobOutcome out = GenerateJob(in, dir.string(), "demo", log);
  EXPECT_TRUE(out.ok) << out.error;
  EXPECT_EQ(fs::file_size(dir / "fits.BIN"), kDataFileLimit);
}

// Row 1 (1024 bytes) against the image its algorithm names; row 3's image
// always covers its data. A refusal writes nothing; an image that cannot be
// read for its memory is a note in the log, and the job is written.
TEST_F(JobOutputTest, DataRowsAreCheckedAgainstTheirAlgorithmsMemory) {
  // Stands in for the instrument's 0:/KORVATO/Programmer/Algo folder: programmerDir below points
  // at its parent, and F.FLM is looked up there.
  const fs::path algo = scratch.path() / "Programmer" / "Algo";
  const std::string flashImage = "0:/KORVATO/Programmer/Algo/F.FLM";
  const auto outside = [&](const std::string& address, uint32_t start, uint32_t size) {
    return "数据文件 #1 超出算法的Flash范围: " + kFixtures + "/fw.bin（1024 字节，目标地址 " + address +
           "）, 算法文件 " + flashImage + " 的Flash为 " + HexText(start) + " 起 " + std::to_string(size) + " 字节";
  };
  // fw.bin is 1024 (0x400) bytes, so from 0x0800FC00 it ends at 0x08010000, exactly where 64 KB
  // from 0x08000000 end, and one address higher is refused. From 0xFFFFFF00 the end is
  // 0x100000300, which 32-bit arithmetic would wrap to 0x300 and let pass.
  const struct {
    const char* what;
    const char* address;
    uint32_t start, size;  // of F.FLM's memory; size 0: no F.FLM
    const char* section;
    bool named;  // the device file gives AlgoFile_FLASH its path
    std::string error, note;
  } cases[] = {
      {"fits at the start", "0x08000000", 0x08000000, 0x10000, "DevDscr", true, "", ""},
      {"ends at the end", "0x0800FC00", 0x08000000, 0x10000, "DevDscr", true, "", ""},
      {"an external loader's record", "0x90000000", 0x90000000, 0x4000000, "DevInfo", true, "", ""},
      {"one byte too many", "0x0800FC01", 0x08000000, 0x10000, "DevDscr", true,
       outside("0x0800FC01", 0x08000000, 0x10000), ""},
      {"larger than the flash", "0x08000000", 0x08000000, 1000, "DevDscr", true,
       outside("0x08000000", 0x08000000, 1000), ""},
      {"before the flash", "0x07FFFFFF", 0x08000000, 0x10000, "DevDscr", true,
       outside("0x07FFFFFF", 0x08000000, 0x10000), ""},
      {"past 4 GB", "0xFFFFFF00", 0xFFFF0000, 0x10000, "DevDscr", true,
       outside("0xFFFFFF00", 0xFFFF0000, 0x10000), ""},
      {"no copy of the image", "0x08000000", 0, 0, "DevDscr", true, "",
       "注意 #1: 程序目录中没有算法文件 " + flashImage + "，未核对数据的大小和地址；KORVATO上须已有此文件"},
      {"no record in the image", "0x08000000", 0x08000000, 0x10000, ".text", true, "",
       "注意 #1: 算法文件 " + flashImage + " 中没有可读的Flash描述，未核对数据的大小和地址"},
      {"variable without a path", "0x08000000", 0x08000000, 0x10000, "DevDscr", false, "",
       "注意 #1: 器件文件没有给出 AlgoFile_FLASH 的算法文件路径，未核对数据的大小和地址"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts clean. A leftover F.FLM would defeat the case without an image, and a
    // leftover dir would make a refusal look as if it had written something.
    fs::remove_all(scratch.path() / "Programmer");
    fs::remove_all(dir);
    fs::create_directories(algo);
    // Covers 0x08010000 up to 0x08020000, so row 3's 13 bytes at 0x0801ABCD fit and only row 1
    // decides the result.
    WriteAlgoImage((algo / "X.FLM").string(), 0x08010000, 0x10000);
    if (c.size) WriteAlgoImage((algo / "F.FLM").string(), c.start, c.size, c.section);
    JobInputs in = fixtureJob();
    in.programmerDir = (scratch.path() / "Programmer").string();
    if (c.named) in.algorithmFiles["AlgoFile_FLASH"] = flashImage;
    in.rows[0].address = c.address;
    log.lines.clear();
    const JobOutcome out = GenerateJob(in, dir.string(), "demo", log);
    EXPECT_EQ(out.error, c.error);
    EXPECT_EQ(out.ok, c.error.empty());
    EXPECT_EQ(fs::exists(dir), c.error.empty());
    // Counts lines that begin with row 1's prefix. Row 3 logs its own start address note, which
    // must not be counted.
    const auto notes = std::count_if(log.lines.begin(), log.lines.end(),
                                     [](const std::string& l) { return l.rfind("注意 #1:", 0) == 0; });
    EXPECT_EQ(notes, c.note.empty() ? 0 : 1);
    if (!c.note.empty()) {
      EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), c.note), log.lines.end());
    }
    // A known path is listed in the status file even when the image could not be checked, for
    // example because there is no local copy.
    if (c.error.empty() && c.named) {
      EXPECT_NE(Cp936ToUtf8(readFile(out.statusPath)).find("算法文件 #1: " + flashImage + "\r\n"), std::string::npos);
    }
  }
}

// A bad value is reported before the folder is made. A base name that is empty or leads out of the
// folder is answered like any failed save.
TEST_F(JobOutputTest, InputErrorsAndUnwritableFolder) {
  JobInputs bad = fixtureJob();
  bad.tvcc = "abc";
  EXPECT_EQ(GenerateJob(bad, dir.string(), "demo", log).error, "数值无效 TVCC电压(V) = abc");
  EXPECT_FALSE(fs::exists(dir));

  EXPECT_EQ(GenerateJob(fixtureJob(), dir.string(), "../demo", log).error, "保存文件失败");
  EXPECT_EQ(GenerateJob(fixtureJob(), dir.string(), "", log).error, "保存文件失败");
  // A folder below a regular file cannot be made.
  EXPECT_EQ(GenerateJob(fixtureJob(), kFixtures + "/fw.bin/out", "demo", log).error, "保存文件失败");
}

// Rows 1 and 3 name the same source and share one output, while row 2 has a different source with
// the same file name and gets the suffix _2.
TEST_F(JobOutputTest, DifferentFilesOfOneNameDoNotOverwriteEachOther) {
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");  // sources inside the output folder's parent
  { std::ofstream(dir / "a" / "fw.bin", std::ios::binary) << "first"; }
  { std::ofstream(dir / "b" / "fw.bin", std::ios::binary) << "second"; }
  JobInputs in = fixtureJob();
  in.rows[0].inputFile = (dir / "a" / "fw.bin").string();
  in.rows[1] = {true, (dir / "b" / "fw.bin").string(), "0x08008000", "AlgoFile_FLASH", false};
  in.rows[2] = {true, (dir / "a" / "fw.bin").string(), "0x08010000", "AlgoFile_FLASH", false};
  const fs::path outDir = dir / "out";
  const JobOutcome out = GenerateJob(in, outDir.string(), "demo", log);
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.outputDataFiles[0], "fw.bin");
  EXPECT_EQ(out.outputDataFiles[1], "fw_2.bin");
  EXPECT_EQ(out.outputDataFiles[2], "fw.bin");  // the same file: shared
  EXPECT_EQ(readFile((outDir / "fw.bin").string()), "first");
  EXPECT_EQ(readFile((outDir / "fw_2.bin").string()), "second");
  // The script must use the new name too, otherwise row 2 would program the content of row 1.
  EXPECT_NE(readFile(out.scriptPath).find("\"fw_2.bin\""), std::string::npos);
}

}  // namespace
}  // namespace korvato
