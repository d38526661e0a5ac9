// Results a production script can trust, against korvato-sim: no success
// without an answer, every refused name reported, the run's end waited for,
// the time-out obeyed, messages that say what happened, and the frame trace.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <filesystem>
#include <fstream>

#include "base/cp936.h"
#include "cli_run.h"
#include "free_port.h"
#include "link/bytes.h"
#include "link/crc.h"
#include "link/frame.h"

namespace korvato::test {
namespace {

// Longer than any of these commands takes on a loaded machine: only a hang
// goes past it.
constexpr int kHangMs = 60000;

// Until the process wrote `text` on stderr (false: it ended first).
bool WaitForStderr(QProcess& p, const char* text) {
  p.setReadChannel(QProcess::StandardError);
  QByteArray err;
  while (!err.contains(text)) {
    if (!p.waitForReadyRead(kHangMs)) return false;
    err += p.readAllStandardError();
  }
  return true;
}

struct CliResults : ::testing::Test {
  void SetUp() override {
    SKIP_WITHOUT_SIM();
    ASSERT_TRUE(tmp.isValid());
  }
  QString Path(const QString& name) const { return tmp.filePath(name); }
  void Write(const QString& name, const QByteArray& bytes) const { ASSERT_TRUE(WriteFile(Path(name), bytes)); }
  QTemporaryDir tmp;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each case: what is asked, of which instrument, and how it must end.
TEST_F(CliResults, NoSuccessWithoutAnAnswer) {
  SimProcess silent({"--drop-rate", "1"}, true);
  SimProcess corrupt({"--corrupt-rate", "1"}, true);
  SimProcess fine{QStringList{}, true};
  ASSERT_TRUE(silent.ok() && corrupt.ok() && fine.ok());
  Write("sc.lua", "print('x')\n");
  Write("fw.bin", QByteArray(2000, '\xFF'));
  Write("tree/a.txt", "a");
  const QStringList quick{"--timeout", "200"};
  const ReservedUdpPort unheard;
  const struct {
    QStringList args;
    int code;
    const char* message;
  } cases[] = {
      // Nothing answers: a store, an upload, a read-back and a run give up
      // after the time-out asked (their retries stay).
      {quick + QStringList{"--udp", "127.0.0.1:1", "lua", "--file", Path("sc.lua"), "--store"}, 1,
       "no reply from the instrument at 127.0.0.1:1 within 200 ms"},
      {quick + Udp(silent) + QStringList{"upload", Path("tree"), "--root", tmp.path()}, 1,
       "the upload did not complete: no reply"},
      {quick + Udp(silent) + QStringList{"readback", "0x08000000", "1K", "--out", Path("m.bin")}, 1,
       "the read-back did not complete: no reply"},
      // A port of its own for the prints: 777 may be another test's.
      {quick + Udp(silent) + QStringList{"lua", "--file", Path("sc.lua"), "--listen", unheard.text()},
       1, "Lua transfer: no reply"},
      // Something arrived, only no reply.
      {quick + Udp(corrupt) + QStringList{"read", "CH1_VOLT"}, 1, "a damaged reply came from the instrument at"},
      {quick + Pty(corrupt) + QStringList{"write", "DAC_VOLT_MV", "5"}, 1, "(its CRC does not match)"},
      // An answer that is a refusal.
      {Pty(fine) + QStringList{"upgrade", "--in-boot", Path("fw.bin")}, 1, "设备拒绝文件信息 (异常 4)"},
      // A missing input file is a wrong command line, whatever the command.
      {Udp(fine) + QStringList{"lua", "--file", Path("none.lua")}, 2, "cannot open"},
      {Pty(fine) + QStringList{"upgrade", Path("none.bin")}, 2, "cannot open"},
      {QStringList{"job", "--config", Path("none.ini"), "--out", Path("o")}, 2, "cannot read the job file"},
      {Udp(fine) + QStringList{"upload", Path("none")}, 2, "does not exist"},
      // A read-back past the top of the address space would wrap to 0.
      {Udp(fine) + QStringList{"readback", "0xFFFFFC00", "2K"}, 2, "passes 0xFFFFFFFF"},
  };
  for (const auto& c : cases) {
    const CliResult r = RunCli(QStringList{"--json"} + c.args, tmp.path());
    const std::string what = c.args.join(' ').toStdString();
    EXPECT_EQ(r.code, c.code) << what << ": " << r.err;
    EXPECT_TRUE(Has(r.err, c.message)) << what << ": " << r.err;
    EXPECT_EQ(r.json()["ok"], false) << what << ": " << r.out;
    EXPECT_LT(r.ms, kHangMs) << what;
  }
  EXPECT_FALSE(QFile::exists(Path("m.bin")));
  // The error document keeps the job's log.
  const CliResult up =
      RunCli(quick + Udp(silent) + QStringList{"--json", "upload", Path("tree"), "--root", tmp.path()});
  EXPECT_EQ(up.json()["log"].back(), "--通信超时，终止") << up.out;
}

TEST_F(CliResults, ATreeUploadsItsGoodEntriesAndReportsEachBadOne) {
  SimProcess sim({}, true);
  ASSERT_TRUE(sim.ok());
  Write("root/t/good.txt", "good");
  Write("root/t/中文.txt", "zh");
  for (const char* name : {"😀.txt", "😁.txt", "한.txt", "back\\slash.txt"}) Write(QString("root/t/") + name, "bad");
  ASSERT_EQ(::symlink("/nonexistent/target", Path("root/t/dangling").toLocal8Bit().constData()), 0);
  ASSERT_EQ(::mkfifo(Path("root/t/fifo").toLocal8Bit().constData(), 0600), 0);

  // A dry run lists the same verdicts and sends nothing.
  const int before = sim.RequestLog().size();
  CliResult r = RunCli({"--json", "upload", "--dry-run", Path("root/t"), "--root", Path("root")});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.json()["entries"].size(), 9u) << r.out;
  EXPECT_EQ(sim.RequestLog().size(), before);

  r = RunCli(Udp(sim) + QStringList{"--json", "upload", Path("root/t"), "--root", Path("root")});
  EXPECT_EQ(r.code, 1) << r.err;
  const auto j = r.json();
  EXPECT_EQ(j["ok"], false);
  EXPECT_TRUE(Has(r.err, "6 of 9 entries could not be sent")) << r.err;
  std::map<std::string, std::string> result, error;
  for (const auto& e : j["entries"]) {
    const std::string pc = e["pc"];
    const std::string name = pc.substr(pc.rfind('/') + 1);
    result[name] = e["result"];
    if (e.contains("error")) error[name] = e["error"];
  }
  EXPECT_EQ(result["t"], "made");
  EXPECT_EQ(result["good.txt"], "sent");
  EXPECT_EQ(result["中文.txt"], "sent");
  for (const char* bad : {"😀.txt", "😁.txt", "한.txt", "back\\slash.txt", "dangling", "fifo"})
    EXPECT_EQ(result[bad], "failed") << bad;
  EXPECT_TRUE(Has(error["😀.txt"], "路径含GBK无法表示的字符")) << error["😀.txt"];
  EXPECT_TRUE(Has(error["back\\slash.txt"], "文件名含反斜杠")) << error["back\\slash.txt"];
  EXPECT_TRUE(Has(error["fifo"], "文件打开失败")) << error["fifo"];
  // The instrument holds the good files as they are, and nothing else.
  const QString fs = sim.fsRoot() + "/KORVATO/t";
  EXPECT_EQ(ReadFile(fs + "/good.txt"), "good");
  // The simulator keeps the names in the instrument's code page.
  std::ifstream zh(fs.toStdString() + "/" + ToCp936("中文.txt").toStdString());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(zh), {}), "zh");
  int held = 0;
  for (const auto& e : std::filesystem::directory_iterator(fs.toStdString())) held += e.is_regular_file();
  EXPECT_EQ(held, 2);
  EXPECT_FALSE(QFileInfo::exists(fs + "/back"));

  // A single file goes as well.
  Write("root/one/solo.bin", QByteArray(3000, 's'));
  r = RunCli(Udp(sim) + QStringList{"upload", Path("root/one/solo.bin"), "--root", Path("root")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(sim.fsRoot() + "/KORVATO/one/solo.bin"), QByteArray(3000, 's'));
}

TEST_F(CliResults, LuaWaitsForTheEndOfTheRunAndFailsOnItsError) {
  const ReservedUdpPort printPort;
  SimProcess sim({"--print-port", printPort.text()});
  ASSERT_TRUE(sim.ok());
  const QStringList listen{"--listen", printPort.text()};
  // The end marker ends the wait, long before the idle time would.
  CliResult r =
      RunCli(Udp(sim) + QStringList{"--json", "lua", "delayms(800) print('late')", "--idle", "120000"} + listen);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.json()["lines"], (nlohmann::json{"late"}));
  EXPECT_EQ(r.json()["ended"], true);
  EXPECT_LT(r.ms, kHangMs);

  r = RunCli(Udp(sim) + QStringList{"--json", "lua", "print('a') error('boom')"} + listen);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.err, "the Lua run ended with an error: command:1: boom")) << r.err;
  EXPECT_EQ(r.json()["log"], (nlohmann::json{"a", "command:1: boom"})) << r.out;

  Write("bad.lua", "print('one')\nlocal x = nil + 1\n");
  r = RunCli(Udp(sim) + QStringList{"lua", "--file", Path("bad.lua")} + listen);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.out, "one\nbad.lua:2: attempt to perform arithmetic on a nil value")) << r.out;
  // A syntax error is an error of the run as well.
  r = RunCli(Udp(sim) + QStringList{"lua", "print(("} + listen);
  EXPECT_EQ(r.code, 1) << r.out;
}

TEST_F(CliResults, ABatchThatUpgradedNothingFails) {
  SimProcess sim({}, true);
  ASSERT_TRUE(sim.ok());
  Write("fw.bin", QByteArray(2000, '\xFF'));
  QProcess cli;
  cli.start(QStringLiteral(KORVATO_CLI_BINARY),
            Pty(sim) + QStringList{"--trace", "--json", "upgrade", "--batch", "--in-boot", Path("fw.bin")});
  ASSERT_TRUE(cli.waitForStarted());
  // Its first frame has gone out: the command runs, its signal handlers in.
  ASSERT_TRUE(WaitForStderr(cli, " TX "));
  ::kill(pid_t(cli.processId()), SIGINT);  // our own child, as Ctrl-C would
  ASSERT_TRUE(cli.waitForFinished(10000));
  EXPECT_EQ(cli.exitCode(), 1);
  const auto j = nlohmann::json::parse(cli.readAllStandardOutput().toStdString(), nullptr, false);
  EXPECT_EQ(j["ok"], false);
  EXPECT_EQ(j["upgraded"], 0);
}

TEST_F(CliResults, MeasureKeepsPollingPastAMissAndCountsIt) {
  SimProcess sim({"--drop-nth", "3"});  // the first request of the second reading
  ASSERT_TRUE(sim.ok());
  const CliResult r = RunCli(Udp(sim) + QStringList{"--timeout", "200", "--json", "measure", "--count", "3"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<nlohmann::json> docs;
  for (const QString& line : QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts))
    docs.push_back(nlohmann::json::parse(line.toStdString()));
  ASSERT_EQ(docs.size(), 3u) << r.out;
  EXPECT_TRUE(docs[0].contains("tvcc_v"));
  EXPECT_EQ(docs[2], (nlohmann::json{{"ok", true}, {"readings", 2}, {"missed", 1}}));
  EXPECT_TRUE(Has(r.err, "2 readings, 1 missed")) << r.err;
}

TEST_F(CliResults, SearchStaysOnTheLoopbackAddressGiven) {
  SimProcess sim({"--instruments", "2"});
  ASSERT_TRUE(sim.ok());
  const CliResult r = RunCli({"--udp", QString("127.0.0.1:%1").arg(sim.udpPort()), "--timeout", "300", "-v", "search"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
  EXPECT_TRUE(Has(r.err, QString("TX 127.0.0.1:%1 (search)").arg(sim.udpPort()).toStdString())) << r.err;
  EXPECT_FALSE(Has(r.err, "255.255.255.255")) << r.err;
}

// The trace shows the exact frames: parsed back, they are the request and
// its reply, in order, with rising time stamps.
TEST_F(CliResults, TheTraceHoldsTheFramesOfARead) {
  SimProcess sim({}, true);
  ASSERT_TRUE(sim.ok());
  ASSERT_EQ(RunCli(Udp(sim) + QStringList{"write", "DAC_VOLT_MV", "1500"}).code, 0);
  for (const QStringList& via : {Udp(sim), Pty(sim)}) {
    const CliResult r = RunCli(via + QStringList{"--trace", "read", "CH1_VOLT", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    static const QRegularExpression kLine(R"(^\[\s*(\d+\.\d{6})\] (TX|RX) (\S+)((?: [0-9A-F]{2})+)$)");
    std::vector<std::pair<std::string, Bytes>> frames;
    double last = 0;
    for (const QString& line : QString::fromStdString(r.err).split('\n', Qt::SkipEmptyParts)) {
      const auto m = kLine.match(line);
      ASSERT_TRUE(m.hasMatch()) << line.toStdString();
      const double t = m.captured(1).toDouble();
      EXPECT_GE(t, last);
      last = t;
      Bytes bytes;
      for (const QString& h : m.captured(4).split(' ', Qt::SkipEmptyParts))
        bytes.push_back(uint8_t(h.toUInt(nullptr, 16)));
      if (!frames.empty() && frames.back().first == "RX" && m.captured(2) == "RX")  // a serial reply in pieces
        frames.back().second.insert(frames.back().second.end(), bytes.begin(), bytes.end());
      else
        frames.emplace_back(m.captured(2).toStdString(), bytes);
    }
    ASSERT_EQ(frames.size(), 2u) << r.err;
    EXPECT_EQ(frames[0].first, "TX");
    EXPECT_EQ(frames[0].second, frame::ReadRegisters(0x000C, 2));
    EXPECT_EQ(frames[1].first, "RX");
    const Bytes& reply = frames[1].second;
    ASSERT_EQ(reply.size(), 9u);
    EXPECT_TRUE(CheckFrame(reply.data(), reply.size()));
    EXPECT_EQ(reply[2], 4);
    EXPECT_EQ(GetFloat(&reply[3]), 1.5f);
  }
}

TEST_F(CliResults, TheReadmeJobExampleRunsAsWritten) {
  const QString readme = QString::fromUtf8(ReadFile(QStringLiteral(KORVATO_CLI_README)));
  const qsizetype from = readme.indexOf("    [Job]");
  const qsizetype to = readme.indexOf("\n\n", readme.indexOf("EraseChip", from));
  ASSERT_GE(from, 0);
  QString ini;
  for (const QString& line : readme.mid(from, to - from).split('\n')) ini += line.mid(4) + "\n";
  Write("job.ini", ini.toUtf8());
  Write("fw.bin", QByteArray(4096, 'w'));
  const CliResult r = RunCli({"job", "--config", Path("job.ini"), "--out", Path("out")});
  ASSERT_EQ(r.code, 0) << r.err << ini.toStdString();
  const QByteArray script = ReadFile(Path("out/demo.lua"));
  // The comments are no part of the values.
  EXPECT_TRUE(script.contains(ToCp936("Note01 = \"…\""))) << FromCp936(script).toStdString();
  EXPECT_TRUE(script.contains("VERIFY_MODE = 1 "));
}

TEST_F(CliResults, SigrokReadsTheCaptureCsv) {
  if (!QFileInfo::exists("/usr/bin/sigrok-cli")) GTEST_SKIP() << "sigrok-cli not installed";
  SimProcess sim{QStringList{}};
  ASSERT_TRUE(sim.ok());
  ASSERT_EQ(RunCli(Udp(sim) + QStringList{"write", "DAC_VOLT_MV", "1500"}).code, 0);
  const CliResult c =
      RunCli(Udp(sim) + QStringList{"--json", "capture", "--rate", "1M", "--time", "1.5ms", "--out", Path("cap.csv")});
  ASSERT_EQ(c.code, 0) << c.err;
  EXPECT_EQ(c.json()["samples"], 1500);
  QStringList written = QString::fromUtf8(ReadFile(Path("cap.csv"))).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(written.size(), 1501);
  // The time column alone gives the rate.
  QProcess show;
  show.start("/usr/bin/sigrok-cli", {"-I", "csv:column_formats=t,a,a", "-i", Path("cap.csv"), "--show"});
  ASSERT_TRUE(show.waitForFinished(20000));
  const QString shown = QString::fromUtf8(show.readAllStandardOutput());
  EXPECT_TRUE(shown.contains("Samplerate: 1000000\n")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("Analog sample count: 1500\n")) << shown.toStdString();
  QProcess sr;
  sr.start("/usr/bin/sigrok-cli", {"-I", "csv:column_formats=t,a,a", "-i", Path("cap.csv"), "-O", "csv"});
  ASSERT_TRUE(sr.waitForFinished(20000));
  ASSERT_EQ(sr.exitCode(), 0) << sr.readAllStandardError().toStdString();
  const QString text = QString::fromUtf8(sr.readAllStandardOutput());
  EXPECT_TRUE(text.contains("Channels (2/2): CH1_V, CH2_V")) << text.left(400).toStdString();
  // Its rows carry the values written, sample for sample.
  QStringList rows;
  for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
    if (!line.startsWith(';') && line.contains(',') && line[0] != ',') rows << line;
  ASSERT_EQ(rows.size(), 1500) << text.left(400).toStdString();
  for (int i : {0, 1, 749, 1499}) {
    const QStringList got = rows[i].split(','), want = written[i + 1].split(',');
    EXPECT_FLOAT_EQ(got[0].toFloat(), want[1].toFloat()) << i;
    EXPECT_FLOAT_EQ(got[1].toFloat(), want[2].toFloat()) << i;
  }
  EXPECT_NEAR(rows[0].split(',')[0].toDouble(), 1.5, 0.01);
}

}  // namespace
}  // namespace korvato::test
