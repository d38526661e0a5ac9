// korvato-cli against peers that lie: well-formed answers from another host
// or another port, search records while no search runs, and a network that
// delays and drops (the relay of tests/support/udp_proxy.py). Nothing but
// the instrument's own answer to the request in flight may end a wait.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "cli_run.h"
#include "link/bytes.h"
#include "link/crc.h"
#include "search_record.h"

namespace korvato::test {
namespace {

Bytes Finished(Bytes f) {
  AppendCrc(f);
  return f;
}

// What the instrument would answer to `req` (its echo, a block's result).
Bytes AnswerTo(const QByteArray& request) {
  const auto* r = reinterpret_cast<const uint8_t*>(request.constData());
  const size_t n = size_t(request.size());
  if (n < 4) return {};
  switch (r[1]) {
    case 0x03: {
      Bytes f{0x01, 0x03, uint8_t(2 * GetU16(r + 4))};
      for (int i = 0; i < GetU16(r + 4); ++i) AppendU16(f, 0x1234);
      return Finished(f);
    }
    case 0x06:
    case 0x0F:
    case 0x10:
      return Finished(Bytes(r, r + 6));
    case 0x64: {
      Bytes f{0x01, 0x64, r[2], r[3], 0x00, 0x00};
      f.insert(f.end(), r + 8, r + 12);  // the block's offset
      AppendU32(f, 0);
      return Finished(f);
    }
    case 0x65:
      return Finished({0x01, 0x65, 0x00, 0x00});
  }
  return {};
}

// The instrument's address and port, where nothing answers unless asked to,
// and two forgers that answer every request it receives: one on another
// host at the instrument's port, one on the instrument's host at another.
struct ForgingPeer {
  ForgingPeer() {
    // The port picked for the instrument may be held on 127.0.0.2 (or on all
    // addresses) by a test running beside this one: pick again.
    for (int attempt = 0; attempt < 50 && !ok; ++attempt) {
      instrument.close();
      otherHost.close();
      ok = instrument.bind(QHostAddress::LocalHost, 0) &&
           otherHost.bind(QHostAddress(QStringLiteral("127.0.0.2")), instrument.localPort());
    }
    ok = ok && otherPort.bind(QHostAddress::LocalHost, 0);
  }
  QStringList Via() const { return {"--udp", QString("127.0.0.1:%1").arg(instrument.localPort()), "--timeout", "300"}; }

  void Serve() {
    while (instrument.hasPendingDatagrams()) {
      QByteArray req(int(instrument.pendingDatagramSize()), 0);
      QHostAddress from;
      quint16 port = 0;
      instrument.readDatagram(req.data(), req.size(), &from, &port);
      ++requests;
      const Bytes answer = AnswerTo(req);
      auto send = [&](QUdpSocket& s, const Bytes& b) {
        s.writeDatagram(reinterpret_cast<const char*>(b.data()), qint64(b.size()), from, port);
      };
      send(otherHost, SearchRecord(0x09));
      send(otherHost, answer);
      send(otherPort, answer);
      if (genuine) send(instrument, answer);
    }
  }

  CliResult Run(const QStringList& args, const QString& workDir = {}) {
    CliResult r;
    QProcess p;
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(KORVATO_CLI_BINARY), Via() + args);
    QElapsedTimer t;
    t.start();
    while (!p.waitForFinished(5)) {
      if (t.elapsed() > 20000) {
        p.kill();  // our own child, by its handle
        p.waitForFinished(3000);
        return r;
      }
      if (instrument.waitForReadyRead(5)) Serve();
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
  }

  QUdpSocket instrument, otherHost, otherPort;
  bool ok = false;
  bool genuine = false;
  int requests = 0;
};

struct ForgedReplies : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(WriteFile(tmp.filePath("root/demo.txt"), "hello"));
    ASSERT_TRUE(WriteFile(tmp.filePath("demo.lua"), "x = 1\n"));
  }
  QTemporaryDir tmp;
};

TEST_F(ForgedReplies, OnlyTheInstrumentsOwnAnswerEndsAWait) {
  const QList<QStringList> commands = {
      {"write", "DAC_VOLT_MV", "1234"},
      {"coil", "3", "1"},
      {"read", "DAC_VOLT_MV"},
      {"--json", "lua", "--file", tmp.filePath("demo.lua"), "--store"},
      {"upload", tmp.filePath("root/demo.txt"), "--root", tmp.filePath("root")},
  };
  for (const QStringList& command : commands) {
    SCOPED_TRACE(command.join(' ').toStdString());
    ForgingPeer forged;
    ASSERT_TRUE(forged.ok);
    const CliResult lied = forged.Run(command);
    EXPECT_GT(forged.requests, 0);
    EXPECT_EQ(lied.code, 1) << lied.out << lied.err;
    EXPECT_EQ(lied.out.find("4660"), std::string::npos) << lied.out;  // the forged 0x1234
    EXPECT_EQ(lied.out.find("\"ok\":true"), std::string::npos) << lied.out;

    // The same answers from the instrument itself: the forgers around them
    // change nothing.
    ForgingPeer answered;
    answered.genuine = true;
    const CliResult r = answered.Run(command);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
  }
}

TEST_F(ForgedReplies, TheTraceSaysWhyEachWasDropped) {
  ForgingPeer forged;
  ASSERT_TRUE(forged.ok);
  const CliResult r = forged.Run({"--trace", "write", "DAC_VOLT_MV", "1234"});
  EXPECT_EQ(r.code, 1);
  const std::string port = std::to_string(forged.instrument.localPort());
  const std::string other = std::to_string(forged.otherPort.localPort());
  for (const std::string& why :
       {"search records from 127.0.0.2:" + port + ", no search running",
        "from 127.0.0.2:" + port + ", not the instrument", "from 127.0.0.1:" + other + ", not the instrument"})
    EXPECT_NE(r.err.find("(dropped: " + why + ")"), std::string::npos) << why << "\n" << r.err;
}

// The late answer of a block is not the answer of the next one: the reply to
// the second block comes 400 ms late (after its resend), the fourth request
// is lost. The upload may only report success when the instrument holds the
// whole file.
TEST_F(ForgedReplies, ALateBlockAnswerIsNotTakenForTheNext) {
  SKIP_WITHOUT_SIM();
  SimProcess sim{QStringList{}};
  ASSERT_TRUE(sim.ok());
  QProcess proxy;
  proxy.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral(KORVATO_UDP_PROXY), "--target", QString("127.0.0.1:%1").arg(sim.udpPort()), "--function",
               "0x64", "--hold", "2:400", "--drop", "4"});
  while (!proxy.canReadLine()) ASSERT_TRUE(proxy.waitForReadyRead(5000)) << proxy.readAllStandardError().toStdString();
  const QList<QByteArray> ready = proxy.readLine().trimmed().split(' ');
  ASSERT_EQ(ready.value(0), "ready");
  ASSERT_EQ(ready.size(), 2);
  QByteArray content(2500, 0);
  for (int i = 0; i < content.size(); ++i) content[i] = char(i * 7 + 3);
  ASSERT_TRUE(WriteFile(tmp.filePath("root/part.bin"), content));
  const CliResult r = RunCli({"--udp", "127.0.0.1:" + QString(ready.value(1)), "--timeout", "300", "--trace", "upload",
                              tmp.filePath("root/part.bin"), "--root", tmp.filePath("root")});
  proxy.kill();  // our own child, by its handle
  proxy.waitForFinished(3000);
  const QByteArray held = ReadFile(sim.fsRoot() + "/KORVATO/part.bin");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  if (r.code == 0) EXPECT_EQ(held, content) << held.size() << " bytes held\n" << r.err;
}

}  // namespace
}  // namespace korvato::test
