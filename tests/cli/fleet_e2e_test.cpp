// The fleet form against one korvato-sim serving eight instruments, each at
// its own loopback address: every instrument gets the work, a silent one
// fails alone, the search finds them all, and the JSON lists each.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <set>

#include "cli_run.h"
#include "free_port.h"

namespace korvato::test {
namespace {

// Gives one CLI command several targets and checks that each gets the work and its own result. The
// simulator's instruments share a UDP port and differ by loopback address, so instrument n is
// 127.0.0.n. Tests look at both ends: the exit code and output of the CLI, and the files or
// request log on the simulator's side. Registers, stored files and a silenced instrument keep
// their state until the test ends, so the order of steps within a test matters.
constexpr int kEight = 8;

struct CliFleet : ::testing::Test {
  void SetUp() override {
    SKIP_WITHOUT_SIM();
    ASSERT_TRUE(tmp.isValid());
    // Comes after the skip, so nothing is started when there is no simulator to run.
    ASSERT_TRUE(sim.Start({"--instruments", QString::number(kEight)}));
  }
  QString Path(const QString& name) const { return tmp.filePath(name); }
  QString Address(int n) const { return QString("127.0.0.%1:%2").arg(n).arg(sim.udpPort()); }
  // Names the first count instruments, each with its own --udp option.
  QStringList All(int count = kEight) const {
    QStringList args;
    for (int n = 1; n <= count; ++n) args << "--udp" << Address(n);
    return args;
  }
  // A failed ASSERT leaves just this helper; the test is marked failed but runs on.
  void Write(const QString& name, const QByteArray& bytes) const { ASSERT_TRUE(WriteFile(Path(name), bytes)); }
  QTemporaryDir tmp;
  SimProcess sim;
};

// Seeds 1 and 2 differ in every byte: byte 0 is 131 for the first and 262 & 0xFF = 6 for the
// second. The i >> 9 term sets neighbouring 512-byte stretches apart, which i * 7 alone would
// repeat, so a misplaced block shows.
QByteArray Pattern(int n, int seed) {
  QByteArray b(n, 0);
  for (int i = 0; i < n; ++i) b[i] = char((i * 7 + seed * 131 + (i >> 9)) & 0xFF);
  return b;
}

TEST_F(CliFleet, UploadStoresTheTreeInEveryInstrumentAndASilentOneFailsAlone) {
  Write("root/Programmer/User/fw.bin", Pattern(5000, 1));
  Write("root/Programmer/User/job.lua", "print('job')\n");
  // The path below --root decides the place in the instrument: root/Programmer/User ends up under
  // KORVATO/Programmer/User.
  CliResult r = RunCli(All() + QStringList{"--json", "upload", Path("root/Programmer/User"), "--root", Path("root")});
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  for (int n = 1; n <= kEight; ++n) {
    const QString fs = sim.fsRoot(n) + "/KORVATO/Programmer/User";
    EXPECT_EQ(ReadFile(fs + "/fw.bin"), Pattern(5000, 1)) << n;
    EXPECT_EQ(ReadFile(fs + "/job.lua"), "print('job')\n") << n;
  }
  const auto j = r.json();
  ASSERT_EQ(j["targets"].size(), size_t(kEight)) << r.out;
  EXPECT_EQ(j["ok"], true);
  std::set<std::string> macs;
  for (const auto& t : j["targets"]) {
    EXPECT_EQ(t["result"], "ok");
    // 5000 bytes of fw.bin and 13 of job.lua, its newline included.
    EXPECT_EQ(t["bytes"], 5013);
    macs.insert(t["mac"].get<std::string>());
  }
  // Equal addresses would collapse in the set, so the size proves that eight different instruments
  // answered.
  EXPECT_EQ(macs.size(), size_t(kEight));

  // The third made silent: its own line, exit 1; the others still done.
  ASSERT_EQ(sim.Control("@3 silent on"), "ok");
  // New content under the same name tells the two uploads apart: the silent instrument must still
  // hold seed 1.
  Write("root/Programmer/User/fw.bin", Pattern(5000, 2));
  r = RunCli(All() + QStringList{"--timeout", "200", "upload", Path("root/Programmer/User"), "--root", Path("root")});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.find("korvato-cli: " + Address(3).toStdString() + ": the upload did not complete: no reply") !=
              std::string::npos)
      << r.err;
  // One newline means one error line, so the instruments that succeeded added nothing to stderr.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  for (int n = 1; n <= kEight; ++n)
    EXPECT_EQ(ReadFile(sim.fsRoot(n) + "/KORVATO/Programmer/User/fw.bin"), Pattern(5000, n == 3 ? 1 : 2)) << n;
  // The summary: a row each, the failed one so marked.
  int ok = 0;
  // Rows are known by the address they start with. The spaces around the result match a whole
  // column, not part of another word.
  for (const QString& line : QString::fromStdString(r.out).split('\n')) {
    if (!line.startsWith("127.0.0.")) continue;
    ok += line.contains("  ok  ");
    if (line.startsWith(Address(3))) {
      EXPECT_TRUE(line.contains("  failed  ")) << line.toStdString();
    }
  }
  EXPECT_EQ(ok, kEight - 1) << r.out;
}

TEST_F(CliFleet, AllFoundAddressesEachInstrumentAtItsOwnAddress) {
  // Sets a single instrument apart, so a reply credited to the wrong address shows as 555 or 0 in
  // the wrong place.
  ASSERT_EQ(RunCli({"--udp", Address(5), "write", "DAC_VOLT_MV", "555"}).code, 0);
  // The target has a port but no host; the addresses come from the search.
  const CliResult r = RunCli({"--udp", QString(":%1").arg(sim.udpPort()), "--broadcast", "127.0.0.1", "--all-found",
                              "--json", "read", "DAC_VOLT_MV"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Copies the array out of the temporary document, which is gone after this statement.
  const auto targets = r.json()["targets"];
  ASSERT_EQ(targets.size(), size_t(kEight)) << r.out;
  std::set<std::string> ips;
  for (const auto& t : targets) {
    ips.insert(t["ip"].get<std::string>());
    const int expected = t["ip"] == "127.0.0.5" ? 555 : 0;
    EXPECT_EQ(t["reply"]["values"][0], expected) << t.dump();
    // Six pairs of hex digits and five separators.
    EXPECT_EQ(t["mac"].get<std::string>().size(), 17u);
  }
  EXPECT_EQ(ips.size(), size_t(kEight));
  EXPECT_TRUE(ips.count("127.0.0.8"));
  // Each read reached its own instrument (the first is logged without "@1").
  std::set<QString> reached;
  // Function 0x03 picks the reads, leaving out the write above. The third field of a line is the
  // instrument's mark, such as "@5", and the set counts each instrument once however often it was
  // read.
  for (const QString& line : sim.RequestLog())
    if (line.contains("fn=0x03 start=0x0081")) reached.insert(line.contains(" @") ? line.section(' ', 2, 2) : "@1");
  EXPECT_EQ(reached.size(), size_t(kEight)) << QStringList(reached.begin(), reached.end()).join(' ').toStdString();
}

TEST_F(CliFleet, ReadbackWritesAFileForEachAndTargetsComeFromAFile) {
  // Mixes what a targets file may hold: a comment line, an empty line, leading spaces, a comment
  // after an address, and an address given twice.
  Write("targets.txt", QString("# line one\n%1\n\n  %2   # the second\n%1\n").arg(Address(2), Address(4)).toUtf8());
  const CliResult r = RunCli(
      {"--targets", Path("targets.txt"), "--parallel", "1", "readback", "0x08000000", "2K", "--out", Path("mem.bin")});
  ASSERT_EQ(r.code, 0) << r.err;
  // Each file takes its instrument's address before the extension, so mem.bin becomes
  // mem_127.0.0.2.bin and the plain name is never written.
  const QByteArray a = ReadFile(Path("mem_127.0.0.2.bin")), b = ReadFile(Path("mem_127.0.0.4.bin"));
  EXPECT_EQ(a.size(), 2048);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(QFile::exists(Path("mem.bin")));
  // The names start with a dot, so the listing needs the Hidden flag to see any left behind.
  EXPECT_EQ(QDir(tmp.path()).entryList(QStringList{".korvato-readback-*"}, QDir::AllEntries | QDir::Hidden).size(), 0);

  Write("bad.txt", "127.0.0.2\nnot-an-address\n");
  const CliResult bad = RunCli({"--targets", Path("bad.txt"), "read", "CH1_VOLT"});
  EXPECT_EQ(bad.code, 2);
  // The error has to name the file and the line at fault, here the second.
  EXPECT_TRUE(bad.err.find("bad.txt:2") != std::string::npos) << bad.err;
}

TEST_F(CliFleet, LuaPrintsComeBackFromEachInstrument) {
  const ReservedUdpPort printPort;
  // A simulator of its own, because the print port is given at start and the fixture's was started
  // without one.
  SimProcess printing({"--instruments", "3", "--print-port", printPort.text()});
  ASSERT_TRUE(printing.ok());
  // Gives the instruments 100, 200 and 300, so prints credited to the wrong one would show.
  for (int n = 1; n <= 3; ++n)
    ASSERT_EQ(RunCli({"--udp", QString("127.0.0.%1:%2").arg(n).arg(printing.udpPort()), "write", "DAC_VOLT_MV",
                      QString::number(100 * n)})
                  .code,
              0);
  QStringList args;
  for (int n = 1; n <= 3; ++n) args << "--udp" << QString("127.0.0.%1:%2").arg(n).arg(printing.udpPort());
  // Register 0x81 is DAC_VOLT_MV, and print puts a tab between its arguments, so instrument 2
  // yields "dac", a tab and 200.
  const CliResult r = RunCli(args + QStringList{"--json", "lua", "delayms(200) print('dac', reg_read(0x81))",
                                                "--listen", printPort.text()});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto doc = r.json();  // kept: the loop must not walk a temporary
  for (const auto& t : doc["targets"]) {
    // Takes the last digit of the address, which is enough for numbers below ten.
    const int n = t["ip"].get<std::string>().back() - '0';
    EXPECT_EQ(t["reply"]["lines"], (nlohmann::json{"dac\t" + std::to_string(100 * n)})) << t.dump();
  }
}

TEST_F(CliFleet, AJobIsGeneratedOnceAndGoesToEach) {
  const QString fixtures = QStringLiteral(KORVATO_CLI_FIXTURES);
  // The job is written below --root, so the same folder is its output and the source of the
  // upload.
  const CliResult r = RunCli(All(3) + QStringList{"--json", "job", "--config", fixtures + "/job.ini", "--out",
                                                  Path("app/Programmer/User"), "--root", Path("app")});
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(ReadFile(sim.fsRoot(n) + "/KORVATO/Programmer/User/demo.lua"),
              ReadFile(Path("app/Programmer/User/demo.lua")))
        << n;
  // The fourth instrument runs but was not named, so it must not get the file.
  EXPECT_FALSE(QFile::exists(sim.fsRoot(4) + "/KORVATO/Programmer/User/demo.lua"));
}

TEST_F(CliFleet, CommandsOfOneInstrumentRefuseSeveral) {
  // The first element spells out its type so that the list's type can be deduced; the bare braces
  // after it convert to it.
  for (const QStringList& cmd : {QStringList{"coil", "3", "1"}, {"capture", "--out", Path("c.csv")}, {"search"}}) {
    const CliResult r = RunCli(All(2) + cmd);
    EXPECT_EQ(r.code, 2) << cmd.join(' ').toStdString();
    EXPECT_TRUE(r.err.find("runs on one instrument") != std::string::npos) << r.err;
  }
  Write("fw.bin", "x");
  const CliResult up = RunCli(All(2) + QStringList{"upgrade", Path("fw.bin")});
  // Upgrade has a form of its own for several instruments, and the refusal must point to it.
  EXPECT_TRUE(up.err.find("upgrade --batch") != std::string::npos) << up.err;
  // Read does accept several targets, so the negative --parallel is what is refused here.
  EXPECT_EQ(RunCli(All(2) + QStringList{"--parallel", "-1", "read", "CH1_VOLT"}).code, 2);
}

}  // namespace
}  // namespace korvato::test
