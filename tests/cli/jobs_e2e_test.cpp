// capture, lua, upload, readback, upgrade and job against korvato-sim.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cli_run.h"
#include "free_port.h"
#include "link/bytes.h"
#include "link/frame.h"

namespace korvato::test {
namespace {

// Shared fixture for the end-to-end tests. GoogleTest builds a new fixture object for each test,
// so each test starts with an empty folder of its own and files of the same name in two tests
// never meet.
struct CliJobs : ::testing::Test {
  void SetUp() override {
    SKIP_WITHOUT_SIM();
    ASSERT_TRUE(tmp.isValid());
  }
  QString Path(const QString& name) const { return tmp.filePath(name); }
  QTemporaryDir tmp;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A file that cannot be opened reads as an empty array, the same as an empty file. Comparing the
// result with non-empty expected bytes therefore also proves that the file exists.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, so callers can name nested paths directly. A failed open
// leaves only this helper: the ASSERT marks the test as failed, but the caller carries on.
void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Fills n bytes so that misplaced data shows. 131 is odd, so the 256 values inside a block all
// differ, and i >> 8 adds one more per block. With seed 1, byte 0 is 17, byte 1 is 148 and byte
// 256 is 18. The seed gives each test different contents; the sequence repeats after 65536 bytes.
QByteArray Pattern(int n, int seed) {
  QByteArray b(n, 0);
  for (int i = 0; i < n; ++i) b[i] = char((i * 131 + seed * 17 + (i >> 8)) & 0xFF);
  return b;
}

struct Csv {
  std::vector<std::string> header;
  std::vector<std::vector<double>> rows;
};

// Splits on plain commas, with no quoting. The first line becomes the header and each later line a
// row of numbers; an empty or missing file gives no header cells and no rows.
Csv ReadCsv(const QString& path) {
  Csv csv;
  std::ifstream in(path.toStdString());
  std::string line;
  std::getline(in, line);
  std::stringstream h(line);
  for (std::string cell; std::getline(h, cell, ',');) csv.header.push_back(cell);
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::stringstream s(line);
    // std::stod throws on a cell that does not start with a number, so a malformed row fails the
    // test instead of being skipped.
    for (std::string cell; std::getline(s, cell, ',');) row.push_back(std::stod(cell));
    csv.rows.push_back(row);
  }
  return csv;
}

// The instrument keeps its last capture: an independent client reads the
// same pages again, 256 floats each.
std::vector<float> ReadPages(quint16 port, uint16_t first, int pages) {
  std::vector<float> out;
  QUdpSocket s;
  // Port 0 lets the system pick a free one, so this client can run beside the command line's own
  // socket.
  s.bind(QHostAddress::LocalHost, 0);
  for (int k = 0; k < pages; ++k) {
    // The register number goes up by one per page although each request covers 512 registers: a
    // page is addressed as a whole, not by its register offset.
    const Bytes req = frame::ReadRegisters(uint16_t(first + k), 512);
    s.writeDatagram(reinterpret_cast<const char*>(req.data()), qint64(req.size()), QHostAddress::LocalHost, port);
    // An empty result stands for failure, here and on a reply of the wrong length. Partial data is
    // never returned.
    if (!s.waitForReadyRead(10000)) return {};
    QByteArray d(int(s.pendingDatagramSize()), 0);
    s.readDatagram(d.data(), d.size());
    // 512 registers of 2 bytes make 1024 data bytes. The other 5 are the 3 in front of the data,
    // skipped below, and 2 behind it.
    if (d.size() != 5 + 1024) return {};
    for (int i = 0; i < 256; ++i) out.push_back(GetFloat(reinterpret_cast<const uint8_t*>(d.constData()) + 3 + 4 * i));
  }
  return out;
}

TEST_F(CliJobs, CaptureCsvMatchesTheSimulatorsSignal) {
  // The second argument asks for a pty beside the UDP port, which Pty(sim) below relies on.
  SimProcess sim({}, true);
  ASSERT_TRUE(sim.ok());
  // A 1 kHz sine of ±1 V on CH1, so a page out of place would show.
  ASSERT_EQ(RunCli(Udp(sim) +
                   QStringList{"write", "DAC_WAVE_MODE", "1", "1", "-1000", "1000", "0", "1000", "50", "0", "0", "1"})
                .code,
            0);
  // The same capture runs over both links and writes to the same path. The pages are read back
  // inside the loop, right after each capture, because a later capture would replace what the
  // instrument holds.
  for (const QStringList& via : {Udp(sim), Pty(sim)}) {
    const QString csvPath = Path("cap.csv");
    const CliResult r = RunCli(via + QStringList{"--json", "capture", "--rate", "1M", "--depth", "2K", "--trigger",
                                                 "ch2,rising,level=32768,pos=10", "--out", csvPath});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.json()["samples"], 2048);
    const Csv csv = ReadCsv(csvPath);
    ASSERT_EQ(csv.header, (std::vector<std::string>{"time_s", "CH1_V", "CH2_V"}));
    ASSERT_EQ(csv.rows.size(), 2048u);
    // 2048 samples at 256 a page are 8 pages. CH1's pages start at 0x2000 and CH2's at 0x4000.
    const std::vector<float> ch1 = ReadPages(sim.udpPort(), 0x2000, 8);
    const std::vector<float> ch2 = ReadPages(sim.udpPort(), 0x4000, 8);
    ASSERT_EQ(ch1.size(), 2048u);
    ASSERT_EQ(ch2.size(), 2048u);
    int high = 0;
    double lo = 0, hi = 0;
    for (size_t i = 0; i < csv.rows.size(); ++i) {
      lo = std::min(lo, csv.rows[i][1]);
      hi = std::max(hi, csv.rows[i][1]);
      // An exact comparison: the time must be printed with enough digits to parse back to the very
      // same double.
      EXPECT_EQ(csv.rows[i][0], double(i) / 1e6);  // 1 µs a sample at 1M
      // The tolerance is relative for large values and absolute near zero: 1e-5 at 0 V, 2e-5 at 1
      // V. It allows for rounding in the decimal text, not for a neighbouring sample.
      EXPECT_NEAR(csv.rows[i][1], ch1[i], 1e-5 * (1 + std::fabs(ch1[i])));
      EXPECT_NEAR(csv.rows[i][2], ch2[i], 1e-5 * (1 + std::fabs(ch2[i])));
      high += csv.rows[i][2] > 1.65;
    }
    // CH1 follows the DAC, CH2 is the 1 kHz clock at TVCC: half of 2 ms high.
    EXPECT_NEAR(lo, -1.0, 0.05);
    EXPECT_NEAR(hi, 1.0, 0.05);
    // 2048 samples at 1 µs are two whole periods, which give 1000 high samples, plus 48 more that
    // may be high or low depending on the phase. The count thus lies between 1000 and 1048, inside
    // 1024 ± 40.
    EXPECT_NEAR(high, 1024, 40);
  }
  // With one channel chosen, the other must vanish from the header as well as from the rows. No
  // depth is given, so this also pins the default of 1024 samples.
  const CliResult one =
      RunCli(Udp(sim) + QStringList{"capture", "--ch", "2", "--rate", "5M", "--out", Path("ch2.csv")});
  ASSERT_EQ(one.code, 0) << one.err;
  const Csv csv = ReadCsv(Path("ch2.csv"));
  EXPECT_EQ(csv.header, (std::vector<std::string>{"time_s", "CH2_V"}));
  ASSERT_EQ(csv.rows.size(), 1024u);
  EXPECT_EQ(csv.rows[1023][0], 1023 / 5e6);
}

// What sigrok-cli makes of a session file: the channels by name, the rate,
// and every sample (its WAV output keeps the floats as they are).
struct SigrokView {
  std::string show;
  int channels = 0;
  uint32_t rate = 0;
  std::vector<float> samples;  // interleaved
};

// Runs sigrok-cli twice, once for its text description and once to convert to WAV, then walks the
// WAV chunks by hand. Failures are not reported here: they leave fields empty or zero, and the
// caller's checks catch that.
SigrokView ViewInSigrok(const QString& path, const QString& dir) {
  SigrokView v;
  QProcess show;
  show.start("/usr/bin/sigrok-cli", {"-i", path, "--show"});
  show.waitForFinished(20000);
  // Both output streams are joined, so a complaint from sigrok-cli appears in the failure message
  // of the checks on this text.
  v.show = show.readAllStandardOutput().toStdString() + show.readAllStandardError().toStdString();
  QProcess wav;
  const QString wavPath = QDir(dir).filePath("view.wav");
  wav.start("/usr/bin/sigrok-cli", {"-i", path, "-O", "wav", "-o", wavPath});
  wav.waitForFinished(20000);
  QFile f(wavPath);
  if (!f.open(QIODevice::ReadOnly)) return v;
  const QByteArray d = f.readAll();
  // The chunks of a WAV file start after the 12 bytes of RIFF, size and WAVE. Each has a 4-byte id
  // and a 4-byte length, so at least 8 bytes must be left to read another one.
  for (qsizetype at = 12; at + 8 <= d.size();) {
    const QByteArray id = d.mid(at, 4);
    uint32_t n = 0;
    // memcpy avoids an unaligned read. WAV numbers are little-endian, so this expects a host of
    // the same byte order.
    std::memcpy(&n, d.constData() + at + 4, 4);
    if (id == "fmt ") {
      uint16_t channels = 0;
      // Counted from the chunk's start, 8 bytes of header and the 2-byte format code come first.
      // The channel count is therefore at 10 and the sample rate at 12.
      std::memcpy(&channels, d.constData() + at + 10, 2);
      std::memcpy(&v.rate, d.constData() + at + 12, 4);
      v.channels = channels;
    }
    if (id == "data") {
      // The count comes from the bytes left in the file, not from the chunk's length field, so the
      // data chunk has to be the last one.
      v.samples.resize(size_t(d.size() - at - 8) / 4);
      std::memcpy(v.samples.data(), d.constData() + at + 8, v.samples.size() * 4);
      break;
    }
    at += 8 + qsizetype(n);
  }
  return v;
}

TEST_F(CliJobs, SessionFileOpensInSigrokWithEverySample) {
  if (!QFileInfo::exists("/usr/bin/sigrok-cli")) GTEST_SKIP() << "sigrok-cli not installed";
  SimProcess sim({}, true);
  ASSERT_TRUE(sim.ok());
  ASSERT_EQ(RunCli(Udp(sim) +
                   QStringList{"write", "DAC_WAVE_MODE", "1", "1", "-1000", "1000", "0", "1000", "50", "0", "0", "1"})
                .code,
            0);
  // The cases reach the session format in three ways: by the .sr suffix, by --format against an
  // unrelated suffix, and by an upper-case suffix. They also vary how the length is given: a
  // depth, a sample count that is no power of two, and the default.
  const struct {
    QStringList args;
    int channels;
    uint32_t rate;
    size_t samples;
  } cases[] = {
      {{"--rate", "2M", "--depth", "4K", "--out", Path("cap.sr")}, 2, 2000000, 4096},
      {{"--rate", "5M", "--samples", "1500", "--format", "sr", "--out", Path("cap.data")}, 2, 5000000, 1500},
      {{"--ch", "2", "--rate", "100", "--out", Path("ch2.SR")}, 1, 100, 1024},
  };
  for (const auto& c : cases) {
    const CliResult r = RunCli(Udp(sim) + QStringList{"capture"} + c.args);
    ASSERT_EQ(r.code, 0) << r.err;
    // The output path is taken as the last argument, so each case above has to end with it.
    const SigrokView v = ViewInSigrok(c.args.last(), tmp.path());
    EXPECT_TRUE(Has(v.show, "Samplerate: " + std::to_string(c.rate))) << v.show;
    EXPECT_TRUE(Has(v.show, c.channels == 2 ? "- CH1: analog\n- CH2: analog" : "- CH2: analog")) << v.show;
    EXPECT_TRUE(Has(v.show, "Analog sample count: " + std::to_string(c.samples))) << v.show;
    EXPECT_EQ(v.rate, c.rate);
    // Fatal, because the loop below indexes the samples by this count.
    ASSERT_EQ(v.channels, c.channels);
    ASSERT_EQ(v.samples.size(), c.samples * size_t(c.channels));
    // The samples as the instrument holds them, bit for bit.
    const std::vector<float> ch1 = ReadPages(sim.udpPort(), 0x2000, int((c.samples + 255) / 256));
    const std::vector<float> ch2 = ReadPages(sim.udpPort(), 0x4000, int((c.samples + 255) / 256));
    for (size_t i = 0; i < c.samples; ++i) {
      if (c.channels == 2) {
        // Two channels are interleaved, CH1 first: sample i of CH1 is at 2i and that of CH2 at 2i
        // + 1.
        ASSERT_EQ(v.samples[2 * i], ch1[i]) << i;
        ASSERT_EQ(v.samples[2 * i + 1], ch2[i]) << i;
      } else {
        ASSERT_EQ(v.samples[i], ch2[i]) << i;
      }
    }
  }
  // Uses the file that the first case left behind, hence the two channels and 2 MHz expected
  // below.
  QProcess csv;
  csv.start("/usr/bin/sigrok-cli", {"-i", Path("cap.sr"), "-O", "csv"});
  ASSERT_TRUE(csv.waitForFinished(20000));
  EXPECT_EQ(csv.exitCode(), 0);
  EXPECT_TRUE(csv.readAllStandardOutput().contains("; Channels (2/2): CH1, CH2\n; Samplerate: 2 MHz\n"));
}

TEST_F(CliJobs, CaptureWritesTheFormatAskedOrRefuses) {
  SimProcess sim({}, true);
  ASSERT_TRUE(sim.ok());
  // Refused before anything is sent: nothing is written.
  for (const QStringList& bad : {QStringList{"--out", Path("x.vcd")}, {"--out", Path("x")},
                                 {"--out", Path("x.csv"), "--format", "vcd"}, {"--out", "-"},
                                 {"--out", "-", "--format", "sr", "--json"}}) {
    QStringList args = Udp(sim) + QStringList{"capture"} + bad;
    if (args.removeAll("--json")) args.prepend("--json");
    const CliResult r = RunCli(args);
    // Exit code 2 means the command line itself was refused; 1 is used in these tests for a
    // command that was accepted and then failed.
    EXPECT_EQ(r.code, 2) << bad.join(' ').toStdString() << r.err;
    EXPECT_TRUE(Has(r.err, "--out") || Has(r.err, "--format")) << r.err;
  }
  // Has to come before anything in this test writes to the folder, since it checks that the folder
  // is still empty.
  EXPECT_TRUE(QDir(tmp.path()).isEmpty());
  // `-` is stdout; the summary goes to stderr then.
  for (const char* format : {"csv", "sr"}) {
    const CliResult r = RunCli(Udp(sim) + QStringList{"capture", "--depth", "1K", "--format", format, "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "captured 1024 samples")) << r.err;
    // "ti" begins the CSV header time_s, and "PK" is the signature of a ZIP archive, which a
    // sigrok session file is. Nothing may precede either on stdout, or a piped file would be
    // spoiled.
    EXPECT_EQ(r.out.substr(0, 2), format[0] == 'c' ? "ti" : "PK");
    if (format[0] == 'c') {
      // 1024 rows and the header line, each ended by a newline.
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1025);
    }
  }
  EXPECT_FALSE(QFileInfo::exists(Path("-")));
}

TEST_F(CliJobs, CaptureRefusesSettingsTheInstrumentHasNot) {
  for (const QStringList& bad : {QStringList{"--rate", "3M"},
                                 {"--depth", "256K"},
                                 {"--ch", "3"},
                                 {"--trigger", "sideways"},
                                 {"--trigger", "level=70000"},
                                 {"--range1", "20V"}}) {
    // No simulator is started. Exit code 2 rather than 1 shows that the setting was refused before
    // a missing reply could matter.
    const CliResult r = RunCli(QStringList{"--udp", "127.0.0.1:9", "capture", "--out", Path("x.csv")} + bad);
    EXPECT_EQ(r.code, 2) << bad.join(' ').toStdString() << ": " << r.err;
  }
  EXPECT_FALSE(QFile::exists(Path("x.csv")));
}

TEST_F(CliJobs, LuaPrintsUntilIdle) {
  const ReservedUdpPort printPort;
  // The simulator sends its prints to this port and the command line listens on the same one, so
  // both are given the one reserved number.
  SimProcess sim({"--print-port", printPort.text()}, true);
  ASSERT_TRUE(sim.ok());
  // The idle limit is longer than the delayms(100) in the script below, so the pause between its
  // two prints does not end the run early.
  const QStringList listen{"--listen", printPort.text(), "--idle", "300"};
  CliResult r =
      RunCli(Udp(sim) + QStringList{"lua", "print('abc') print('中文输出') for i=1,2 do print(i) end"} + listen);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "abc\n中文输出\n1\n2\n");

  Write(Path("t.lua"), "print('first')\ndelayms(100)\nprint('second')\n");
  r = RunCli(Udp(sim) + QStringList{"--json", "lua", "--file", Path("t.lua")} + listen);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.json()["lines"], (nlohmann::json{"first", "second"}));

  // Over the serial line the code runs; its prints travel the network only.
  r = RunCli(Pty(sim) + QStringList{"lua", "reg_write(0x81, 4321)"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The script's effect is checked through the other link: register 0x81 is DAC_VOLT_MV, so the
  // value written by Lua over the pty is read back over UDP.
  r = RunCli(Udp(sim) + QStringList{"--json", "read", "DAC_VOLT_MV"});
  EXPECT_EQ(r.json()["values"][0], 4321);

  // This socket stays bound while the command runs, which makes the command's own bind fail. That
  // is a failure at run time, so the code is 1, not 2.
  QUdpSocket busy;
  ASSERT_TRUE(busy.bind(QHostAddress::LocalHost, 0));
  r = RunCli(Udp(sim) + QStringList{"lua", "print(1)", "--listen", QString::number(busy.localPort())});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot listen for prints on UDP port"), std::string::npos) << r.err;
  // Code must come from exactly one place: giving neither text nor a file is refused, and so is
  // giving both.
  EXPECT_EQ(RunCli(Udp(sim) + QStringList{"lua"}).code, 2);
  EXPECT_EQ(RunCli(Udp(sim) + QStringList{"lua", "print(1)", "--file", Path("t.lua")}).code, 2);
}

TEST_F(CliJobs, UploadCopiesAFolderUnderTheInstrumentPath) {
  SimProcess sim({}, true);
  ASSERT_TRUE(sim.ok());
  const QByteArray big = Pattern(3000, 1);
  Write(Path("app/Programmer/User/job.lua"), "print('job')\n");
  Write(Path("app/Programmer/User/data/fw.bin"), big);
  Write(Path("outside/x.lua"), "x");
  // The last argument is the working folder. Without --root the relative path is resolved there,
  // and its parts are kept below 0:/KORVATO on the instrument.
  CliResult r = RunCli(Udp(sim) + QStringList{"upload", "Programmer/User"}, Path("app"));
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  // The job's log on stderr; stdout holds results only.
  EXPECT_NE(r.err.find("0:/KORVATO/Programmer/User/data/fw.bin (3000)"), std::string::npos) << r.err;
  // fsRoot is the host folder that stands for the instrument's drive 0:, so the uploaded files can
  // be compared directly.
  const QString fs = sim.fsRoot() + "/KORVATO/Programmer/User";
  EXPECT_EQ(ReadAll(fs + "/data/fw.bin"), big);
  EXPECT_EQ(ReadAll(fs + "/job.lua"), "print('job')\n");

  // The same folder again over the pty: the instrument holds every file.
  r = RunCli(Pty(sim) + QStringList{"--json", "upload", Path("app/Programmer/User"), "--root", Path("app")});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto log = r.json()["log"];
  EXPECT_EQ(std::count(log.begin(), log.end(), "  文件相同"), 2) << log.dump();
  // Three folders (Programmer, User, data) and two files make five entries, while the log line
  // counted above appears only for the two files.
  ASSERT_EQ(r.json()["entries"].size(), 5u);  // Programmer first, then the folder and what it holds
  EXPECT_EQ(r.json()["entries"][3]["result"], "same");
  // The job's lines in English on request; the command line's own stay as
  // they are, and so do the paths.
  r = RunCli(Udp(sim) + QStringList{"--lang", "en", "upload", "Programmer/User"}, Path("app"));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("  Same file"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Transfer done ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("0:/KORVATO/Programmer/User/data/fw.bin (3000)"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("传输"), std::string::npos) << r.err;
  // And by default in the language of the locale, as the windows speak.
  const QByteArray locale = qgetenv("LC_ALL");
  // No --lang is given here, so the language can come only from the environment.
  qputenv("LC_ALL", "en_US.UTF-8");
  r = RunCli(Udp(sim) + QStringList{"upload", "Programmer/User"}, Path("app"));
  // The environment belongs to the whole test process, so it is put back before the check and
  // before another command runs.
  qputenv("LC_ALL", locale);
  EXPECT_NE(r.err.find("  Same file"), std::string::npos) << r.err;

  r = RunCli(Udp(sim) + QStringList{"upload", Path("outside"), "--root", Path("app")});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("does not lie under"), std::string::npos) << r.err;
  EXPECT_EQ(RunCli(Udp(sim) + QStringList{"upload", Path("nothing-here")}).code, 2);
}

TEST_F(CliJobs, ReadbackWritesTheTargetMemory) {
  const QByteArray target = Pattern(8192, 2);
  Write(Path("target.bin"), target);
  SimProcess sim({"--target-image", Path("target.bin")}, true);
  ASSERT_TRUE(sim.ok());
  CliResult r = RunCli(Udp(sim) + QStringList{"readback", "0x08000000", "4K", "--out", Path("mem.bin")});
  ASSERT_EQ(r.code, 0) << r.err;
  // The target image starts at 0x08000000, so reading 4K from there must give the first half of
  // the 8192-byte pattern.
  EXPECT_EQ(ReadAll(Path("mem.bin")), target.left(4096));
  EXPECT_EQ(r.out.find("保存到文件"), std::string::npos) << r.out;  // no scratch path shown
  // Without --out the file takes the job's own name in the current folder.
  r = RunCli(Pty(sim) + QStringList{"--json", "readback", "0x08000400", "1024"}, tmp.path());
  ASSERT_EQ(r.code, 0) << r.err;
  // Address 0x08000400 is 1024 bytes into the image. The default name is built from the address
  // and the size in kB.
  EXPECT_EQ(ReadAll(Path("read_0x08000400_1kB")), target.mid(1024, 1024));
  // The name begins with a dot, so QDir::Hidden is needed: without it the listing would leave such
  // entries out and the check would pass whatever remained.
  EXPECT_EQ(QDir(tmp.path()).entryList(QStringList{".korvato-readback-*"}, QDir::AllEntries | QDir::Hidden).size(), 0);
  // `-` is stdout, the summary on stderr; no room for --json there.
  r = RunCli(Udp(sim) + QStringList{"readback", "0x08000000", "2K", "--out", "-"}, tmp.path());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(QByteArray::fromStdString(r.out), target.left(2048));
  EXPECT_NE(r.err.find("saved 2048 bytes"), std::string::npos) << r.err;
  EXPECT_FALSE(QFileInfo::exists(Path("-")));
  EXPECT_EQ(RunCli(Udp(sim) + QStringList{"--json", "readback", "0x08000000", "1K", "--out", "-"}).code, 2);

  // Each pair breaks one rule: 1000 is not a whole number of kB, zero asks for nothing, 32M is too
  // long, the fourth address needs more than 32 bits, and the last is no number.
  for (const QStringList& bad : {QStringList{"0x08000000", "1000"},
                                 {"0x08000000", "0"},
                                 {"0x08000000", "32M"},
                                 {"0x108000000", "1K"},
                                 {"here", "1K"}})
    EXPECT_EQ(RunCli(Udp(sim) + QStringList{"readback"} + bad).code, 2) << bad.join(' ').toStdString();
}

TEST_F(CliJobs, JobsWithoutAnInstrumentFail) {
  // A drop rate of 1 loses every reply: the simulator runs and its ports exist, but each job has
  // to give up by itself.
  SimProcess sim({"--drop-rate", "1"}, true);
  ASSERT_TRUE(sim.ok());
  CliResult r = RunCli(Udp(sim) + QStringList{"readback", "0x08000000", "1K", "--out", Path("m.bin")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the read-back did not complete: no reply from the instrument"), std::string::npos) << r.err;
  // A failed read-back must not leave a file that could be taken for a complete one.
  EXPECT_FALSE(QFile::exists(Path("m.bin")));
  Write(Path("fw.bin"), Pattern(2000, 3));
  // The upgrade goes over the pty because it is refused over UDP, which would end with code 2
  // before the lost replies came into play.
  r = RunCli(Pty(sim) + QStringList{"--timeout", "300", "upgrade", Path("fw.bin")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the upgrade failed: 设备无应答"), std::string::npos) << r.err;
  r = RunCli(Udp(sim) + QStringList{"--timeout", "300", "capture", "--out", Path("c.csv")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no reply from the instrument"), std::string::npos) << r.err;
  // A port of its own for the prints: 777 may be another test's.
  const ReservedUdpPort prints;
  r = RunCli(Udp(sim) + QStringList{"--timeout", "300", "lua", "print(1)", "--listen", prints.text()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no reply from the instrument"), std::string::npos) << r.err;
}

// stdout on a terminal: python's pty stands in for one.
CliResult RunOnTerminal(const QStringList& args) {
  // The child gets the pty as its standard streams and becomes the command line. The parent
  // collects output until the pty closes, which on Linux shows as an OSError rather than an empty
  // read, then exits with the child's code so that the caller sees it.
  static const char* kScript = R"(
import os, pty, sys
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], sys.argv[1:])
out = b""
while True:
    try:
        data = os.read(fd, 4096)
    except OSError:
        break
    if not data:
        break
    out += data
_, status = os.waitpid(pid, 0)
sys.stdout.buffer.write(out)
sys.exit(os.WEXITSTATUS(status))
)";
  QProcess p;
  p.start("/usr/bin/python3", QStringList{"-c", kScript, QStringLiteral(KORVATO_CLI_BINARY)} + args);
  CliResult r;
  // On a timeout the process is killed and a default result returned, without the output so far.
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished(3000);
    return r;
  }
  r.code = p.exitCode();
  // A terminal carries stdout and stderr in one stream, so both arrive in out and err stays unset.
  // The terminal also turns each "\n" into "\r\n".
  r.out = p.readAllStandardOutput().toStdString();
  return r;
}

TEST_F(CliJobs, ProgressBarOnlyOnATerminal) {
  const QByteArray target = Pattern(4096, 5);
  Write(Path("target.bin"), target);
  SimProcess sim({"--target-image", Path("target.bin")});
  ASSERT_TRUE(sim.ok());
  const QStringList args = Udp(sim) + QStringList{"readback", "0x08000000", "4K", "--out", Path("m.bin")};
  CliResult r = RunOnTerminal(args);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("readback [########################################] 100%"), std::string::npos) << r.out;
  // --json silences the bar even on a terminal, since the bar would mix with the JSON in the one
  // stream.
  r = RunOnTerminal(QStringList{"--json"} + args);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("readback ["), std::string::npos) << r.out;
  r = RunCli(args);  // a pipe
  EXPECT_EQ(r.out.find("readback ["), std::string::npos) << r.out;
}

// The upload's bar counts bytes, so it moves through one big file; the log
// lines go above the one bar line, which ends at 100 %.
TEST_F(CliJobs, UploadBarCountsBytesBelowTheLog) {
  SimProcess sim({"--baud", "2000000"});
  ASSERT_TRUE(sim.ok());
  Write(Path("root/big/one.bin"), Pattern(200000, 7));
  const CliResult r = RunOnTerminal(Udp(sim) + QStringList{"upload", Path("root/big"), "--root", Path("root")});
  ASSERT_EQ(r.code, 0) << r.out;
  std::vector<int> shown;
  // Matches each redraw of the bar: 40 cells of # or dots, then the percentage, which is captured.
  static const QRegularExpression kBar(R"(upload \[[#.]{40}\] +(\d+)%)");
  for (auto it = kBar.globalMatch(QString::fromStdString(r.out)); it.hasNext();)
    shown.push_back(it.next().captured(1).toInt());
  ASSERT_FALSE(shown.empty());
  // Equal neighbours are allowed, as a redraw may repeat a percentage; a step back is not.
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  // A bar that counted files would jump from 0 to 100 with this single file. More than 20 redraws
  // in between show that it follows the bytes.
  EXPECT_GT(std::count_if(shown.begin(), shown.end(), [](int p) { return p > 0 && p < 100; }), 20);
  EXPECT_EQ(shown.back(), 100);
  // Each log line starts where the bar was erased, and the bar follows it.
  EXPECT_NE(r.out.find("\x1b[J0:/KORVATO/big/one.bin (200000)\r\nupload ["), std::string::npos) << r.out;
}

TEST_F(CliJobs, AVanishingSerialPortEndsAJob) {
  auto sim = std::make_unique<SimProcess>(QStringList{"--baud", "2000000"}, true);
  ASSERT_TRUE(sim->ok());
  // Started directly instead of through RunCli, which returns only after the command has ended,
  // while this test must act during the run.
  QProcess cli;
  // No --out is given, so a file written under the default name would land in the test's own
  // folder.
  cli.setWorkingDirectory(tmp.path());
  cli.start(QStringLiteral(KORVATO_CLI_BINARY), Pty(*sim) + QStringList{"readback", "0x08000000", "1M"});
  ASSERT_TRUE(cli.waitForStarted());
  // The port goes away a little into the read-back: once the simulator has
  // answered a few of its blocks (a slow start, say under a sanitizer, would
  // otherwise find no port at all).
  QDeadlineTimer deadline(60000);
  while (sim->RequestLog().size() < 3 && !deadline.hasExpired() && cli.state() == QProcess::Running) {
    // RequestLog waits a moment for the simulator's next lines.
  }
  // The loop also ends on the deadline or when the command exits early. This check tells those
  // apart from the wanted case and shows the command's errors.
  ASSERT_GE(sim->RequestLog().size(), 3) << cli.readAllStandardError().toStdString();
  // Stopping the simulator takes its pty away while the command is still reading, like pulling the
  // cable.
  sim->Stop();
  ASSERT_TRUE(cli.waitForFinished(60000));
  EXPECT_EQ(cli.exitCode(), 1);
  EXPECT_TRUE(cli.readAllStandardError().contains("closed (instrument unplugged?)"));
}

TEST_F(CliJobs, UpgradeWritesTheImageThroughTheBootLoader) {
  SimProcess sim({"--firmware-out", Path("fw.out")}, true);
  ASSERT_TRUE(sim.ok());
  const QByteArray image = Pattern(140000, 4);  // two sectors
  Write(Path("fw.bin"), image);
  const CliResult r = RunCli(Pty(sim) + QStringList{"upgrade", Path("fw.bin")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadAll(Path("fw.out")), image);
  EXPECT_NE(r.err.find(" --擦除扇区成功, 1"), std::string::npos) << r.err;
  // Compares only the tail, so the success line must be the very last output. Sizes are in UTF-8
  // bytes on both sides, which keeps the cut in the right place.
  EXPECT_EQ(r.err.substr(r.err.size() - std::string("5.升级成功，已复位\n").size()), "5.升级成功，已复位\n");
  EXPECT_EQ(RunCli(Udp(sim) + QStringList{"upgrade", Path("fw.bin")}).code, 2);  // USB only
  // 2097153 bytes are 2 MiB plus one, just past the limit, so the refusal is tested at its edge.
  Write(Path("huge.bin"), QByteArray(2097153, 'x'));
  EXPECT_EQ(RunCli(Pty(sim) + QStringList{"upgrade", Path("huge.bin")}).code, 2);
}

TEST_F(CliJobs, JobReproducesTheGoldenScript) {
  const QString fixtures = QStringLiteral(KORVATO_CLI_FIXTURES);
  const CliResult r = RunCli({"--json", "job", "--config", fixtures + "/job.ini", "--out", Path("out")});
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  // The script must match byte for byte, so an intended change to the generator needs the golden
  // file renewed as well.
  EXPECT_EQ(ReadAll(Path("out/demo.lua")), ReadAll(QStringLiteral(KORVATO_PROG_FIXTURES) + "/golden_swd.lua"));
  EXPECT_EQ(r.json()["data_files"], (nlohmann::json{"fw.bin", "boot.bin"}));

  Write(Path("bad.ini"), "[Job]\nManufacturer = X\n");
  CliResult bad = RunCli({"job", "--config", Path("bad.ini"), "--out", Path("out2")});
  // A missing key is an error in the configuration and gives 2; the missing data file further down
  // passes that check and fails while the job is built, giving 1.
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("[Job] Serial is missing"), std::string::npos) << bad.err;
  QByteArray text = ReadAll(fixtures + "/job.ini");
  // The replacement needs this exact path in job.ini. If the path there changes, nothing is
  // replaced and the case no longer tests what it names.
  text.replace("../../programmer/fixtures/fw.bin", "no-such.bin");
  Write(Path("missing.ini"), text);
  bad = RunCli({"job", "--config", Path("missing.ini"), "--out", Path("out3")});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("读取数据文件失败 #1"), std::string::npos) << bad.err;
  // The data files are read before the script is written, so a failed job leaves no script behind.
  EXPECT_FALSE(QFile::exists(Path("out3/demo.lua")));
}

}  // namespace
}  // namespace korvato::test
