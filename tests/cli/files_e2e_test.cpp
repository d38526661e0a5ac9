// What the commands write and read as files, against korvato-sim: a full
// disk under job and readback, the end of a Lua run that never arrives, and
// the load files an upgrade converts.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <map>

#include "cli_run.h"
#include "free_port.h"
#include "full_disk.h"

namespace korvato::test {
namespace {

struct CliFiles : ::testing::Test {
  void SetUp() override {
    SKIP_WITHOUT_SIM();
    ASSERT_TRUE(tmp.isValid());
  }
  QString Path(const QString& name) const { return tmp.filePath(name); }
  QTemporaryDir tmp;
};

bool FullDiskReason(const std::string& text) {
  return text.find("No space left on device") != std::string::npos ||
         text.find("File too large") != std::string::npos;  // the fallback's limit
}

std::map<QString, QByteArray> FilesOf(const QString& dir) {
  std::map<QString, QByteArray> files;
  for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) files[name] = ReadFile(dir + "/" + name);
  return files;
}

TEST_F(CliFiles, JobIntoAFullFolderFailsAndKeepsTheOlderJob) {
  FullDisk disk;
  ASSERT_TRUE(disk.ok());
  const QString config = QStringLiteral(KORVATO_CLI_FIXTURES) + "/job.ini", out = disk.filePath("out");
  ASSERT_EQ(RunCli({"job", "--config", config, "--out", out}).code, 0);
  // The older job, told apart from what the new one would write.
  for (const QString& name : QDir(out).entryList(QDir::Files)) ASSERT_TRUE(WriteFile(out + "/" + name, "old " + name.toUtf8()));
  const auto before = FilesOf(out);
  ASSERT_EQ(before.size(), 4u);  // demo.lua, demo.txt, fw.bin, boot.bin

  disk.Fill();
  const CliResult r = RunCli({"--json", "job", "--config", config, "--out", out});
  disk.Release();
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_EQ(r.json()["ok"], false);
  EXPECT_NE(r.err.find("保存文件失败: " + out.toStdString() + "/"), std::string::npos) << r.err;
  EXPECT_TRUE(FullDiskReason(r.err)) << r.err;
  EXPECT_EQ(r.err.find("执行成功"), std::string::npos);
  EXPECT_EQ(FilesOf(out), before);  // every byte, and nothing left beside
}

TEST_F(CliFiles, ReadbackIntoAFullFolderSaysWhyAndKeepsTheOldFile) {
  WriteFile(Path("target.bin"), QByteArray(4096, 't'));
  SimProcess sim({"--target-image", Path("target.bin")});
  ASSERT_TRUE(sim.ok());
  FullDisk disk;
  ASSERT_TRUE(disk.ok());
  const QString file = disk.filePath("mem.bin");
  ASSERT_TRUE(WriteFile(file, "old read-back"));
  disk.Fill();
  const CliResult r = RunCli(Udp(sim) + QStringList{"readback", "0x08000000", "1K", "--out", file});
  disk.Release();
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
  EXPECT_TRUE(FullDiskReason(r.err)) << r.err;
  EXPECT_EQ(FilesOf(disk.path()), (std::map<QString, QByteArray>{{"mem.bin", "old read-back"}}));
}

TEST_F(CliFiles, ALuaRunWhoseEndNeverCameExitsThree) {
  // The instrument prints to a port nobody listens on: the run goes out, its
  // prints and its end are lost.
  QUdpSocket elsewhere;
  ASSERT_TRUE(elsewhere.bind(QHostAddress::LocalHost, 0));
  SimProcess sim({"--print-port", QString::number(elsewhere.localPort())});
  ASSERT_TRUE(sim.ok());
  const ReservedUdpPort listenPort;
  const QString listen = listenPort.text();
  const QStringList args = Udp(sim) + QStringList{"lua", "error('boom')", "--listen", listen, "--idle", "300"};

  CliResult r = RunCli(args);
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("the run's end was not seen: prints may be lost — is the print port reachable?"),
            std::string::npos)
      << r.err;
  r = RunCli(QStringList{"--json"} + args);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.json()["ok"], false) << r.out;
  EXPECT_EQ(r.json()["ended"], false) << r.out;
  EXPECT_EQ(r.json()["lines"], nlohmann::json::array()) << r.out;

  const CliResult help = RunCli({"--help"});
  EXPECT_NE(help.out.find("3 lua: the run went out but its end was not seen"), std::string::npos) << help.out;
}

// HEX and S-record texts made by srec_cat from a binary go to the boot
// loader as that binary; the log says so. Any other text is refused before
// anything is sent.
TEST_F(CliFiles, UpgradeConvertsHexAndSRecordFilesAndRefusesOtherText) {
  if (std::string(KORVATO_SREC_CAT).find("NOTFOUND") != std::string::npos) GTEST_SKIP() << "no srec_cat";
  QByteArray image(70000, 0);
  for (int i = 0; i < image.size(); ++i) image[i] = char((i * 73 + (i >> 9)) & 0xFF);
  ASSERT_TRUE(WriteFile(Path("fw.bin"), image));
  const struct {
    const char* file;
    const char* format;
    const char* name;
  } cases[] = {{"fw.hex", "-Intel", "Intel HEX"}, {"fw.s19", "-Motorola", "S-record"}};
  for (const auto& c : cases) {
    ASSERT_EQ(QProcess::execute(QStringLiteral(KORVATO_SREC_CAT),
                                {Path("fw.bin"), "-Binary", "-offset", "0x08000000", "-o", Path(c.file), c.format}),
              0);
    SimProcess sim({"--firmware-out", Path("fw.out")}, true);
    ASSERT_TRUE(sim.ok());
    const CliResult r = RunCli(Pty(sim) + QStringList{"upgrade", Path(c.file)});
    ASSERT_EQ(r.code, 0) << c.file << r.err;
    EXPECT_EQ(ReadFile(Path("fw.out")), image) << c.file;
    // A line of the job's log.
    EXPECT_NE(r.err.find(std::string(c.name) + " converted to a binary image of 70000 bytes from 0x08000000"),
              std::string::npos)
        << r.err;
  }

  SimProcess sim({"--firmware-out", Path("text.out")}, true);
  ASSERT_TRUE(sim.ok());
  ASSERT_TRUE(WriteFile(Path("notes.txt"), "firmware 1.2, see the release notes\n"));
  ASSERT_TRUE(WriteFile(Path("bad.hex"), ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF01\n"));  // wrong checksum
  for (const char* file : {"notes.txt", "bad.hex"}) {
    const CliResult r = RunCli(Pty(sim) + QStringList{"upgrade", Path(file)});
    EXPECT_EQ(r.code, 2) << file;
    EXPECT_NE(r.err.find(file == std::string("notes.txt") ? "is a text file, not a firmware image"
                                                          : "is no valid Intel HEX file"),
              std::string::npos)
        << r.err;
  }
  EXPECT_FALSE(QFile::exists(Path("text.out")));
}

}  // namespace
}  // namespace korvato::test
