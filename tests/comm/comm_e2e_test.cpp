// The link end to end: TFormTcp and its link thread against a korvato-sim
// process over UDP on loopback and over a pty.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <atomic>
#include <cmath>
#include <functional>

#include "comm/tformtcp.h"
#include "event_spy.h"
#include "link/bytes.h"
#include "link/crc.h"
#include "link/frame.h"
#include "link/registers.h"
#include "search_record.h"
#include "sim_process.h"

using namespace korvato;
using korvato::test::EventSpy;
using korvato::test::SimProcess;

namespace {

bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// An independent requester: one raw datagram out, one back.
std::optional<QByteArray> RawRequest(quint16 port, const Bytes& request) {
  QUdpSocket s;
  s.bind(QHostAddress::LocalHost, 0);
  s.writeDatagram(reinterpret_cast<const char*>(request.data()), qint64(request.size()), QHostAddress::LocalHost, port);
  if (!s.waitForReadyRead(10000)) return std::nullopt;
  QByteArray d(int(s.pendingDatagramSize()), 0);
  s.readDatagram(d.data(), d.size());
  return d;
}

struct LinkE2E : ::testing::Test {
  void SetUp() override {
    if (qEnvironmentVariable("KORVATO_SIM").isEmpty()) GTEST_SKIP() << "korvato-sim not built";
  }
  void PointAt(TFormTcp& tcp, const SimProcess& sim) {
    tcp.SetInterface(Interface::Ethernet);
    tcp.SetInstrumentAddress(QStringLiteral("127.0.0.1"));
    tcp.SetBroadcastAddress(QStringLiteral("127.0.0.1"));
    tcp.SetScanPort(sim.udpPort());
  }
};

TEST_F(LinkE2E, AutoRefreshFillsReadingsAndA16KCaptureOverUdp) {
  SimProcess sim{QStringList{}};
  ASSERT_TRUE(sim.ok()) << sim.output().toStdString();
  TFormTcp tcp;
  PointAt(tcp, sim);
  EventSpy<Measurements> meas(&tcp);
  EventSpy<CapturePtr> captures(&tcp);
  EventSpy<CaptureProgress> progress(&tcp);
  // 16K depth is index 4: 64 pages a channel.
  tcp.SetDepthIndex(4);
  tcp.SetAutoReadWave(true);
  ASSERT_TRUE(WaitFor([&] { return captures.count() >= 1; }, 10000));
  tcp.SetAutoReadWave(false);
  // The progress shown, however thinned, starts at the first page and ends
  // at the last.
  ASSERT_GE(progress.count(), 2);
  EXPECT_EQ(progress.first().pagesDone, 1u);
  EXPECT_EQ(progress.first().pagesTotal, 128u);
  EXPECT_EQ(progress.last().pagesDone, 128u);
  // Idle, or parked before the next capture until this one is taken: either
  // way the instrument's capture stays as it is.
  ASSERT_TRUE(
      WaitFor([&] { return tcp.activity() == LinkActivity::Idle || tcp.activity() == LinkActivity::Capturing; }, 5000));
  WaitFor([] { return false; }, 300);  // a cycle under way ends before the check below
  CapturePtr capture = captures.first();
  ASSERT_TRUE(capture);
  // Only the samples of the depth captured come over.
  ASSERT_EQ(capture->depth, 16384u);
  ASSERT_EQ(capture->ch1.size(), 16384u);
  ASSERT_EQ(capture->ch2.size(), 16384u);
  tcp.CaptureTaken();

  // The instrument keeps the last capture: read pages again with an independent client.
  for (uint16_t page : {uint16_t(0x2000), uint16_t(0x2000 + 63), uint16_t(0x4000), uint16_t(0x4000 + 63)}) {
    auto reply = RawRequest(sim.udpPort(), frame::ReadRegisters(page, 512));
    ASSERT_TRUE(reply && reply->size() == 1029) << page;
    const auto& channel = page >= 0x4000 ? capture->ch2 : capture->ch1;
    const size_t base = size_t(page - (page >= 0x4000 ? 0x4000 : 0x2000)) * 256;
    for (int i = 0; i < 256; i += 37)
      EXPECT_EQ(channel[base + i], GetFloat(reinterpret_cast<const uint8_t*>(reply->constData()) + 3 + 4 * i))
          << page << " " << i;
  }
  // And the readings came with the capture cycle.
  EXPECT_GE(meas.count(), 1);
}

// Reads registers from the simulator with the independent client.
std::optional<QByteArray> RawRead(quint16 port, uint16_t reg, uint16_t count) {
  auto r = RawRequest(port, frame::ReadRegisters(reg, count));
  if (!r || r->size() != 5 + 2 * count) return std::nullopt;
  return r->mid(3, 2 * count);
}

TEST_F(LinkE2E, PostedWritesTakeEffect) {
  SimProcess sim{QStringList{}};
  ASSERT_TRUE(sim.ok());
  TFormTcp tcp;
  PointAt(tcp, sim);
  auto tvcc = [&] {
    auto d = RawRead(sim.udpPort(), TVCC_VOLT, 2);
    return d ? GetFloat(reinterpret_cast<const uint8_t*>(d->constData())) : -1.0f;
  };
  tcp.Submit(Request::Write(TVCC_SET_MV, 3300), Lane::Mailbox);
  EXPECT_TRUE(WaitFor([&] { return std::abs(tvcc() - 3.3f) < 0.2f; }, 20000)) << tvcc();

  const uint8_t coils[2] = {0x08, 0x00};  // D3 on
  tcp.Submit(Request::WriteCoils(GPIO_OUT_D0, 10, coils), Lane::Mailbox);
  auto outState = [&] {
    auto d = RawRead(sim.udpPort(), GPIO_OUT_STATE, 1);
    return d ? GetU16(reinterpret_cast<const uint8_t*>(d->constData())) & 0x3FF : -1;
  };
  EXPECT_TRUE(WaitFor([&] { return outState() == 0x0008; }, 20000)) << outState();

  // The decoder sees the same values through the link.
  EventSpy<Measurements> meas(&tcp);
  tcp.Submit(Request::Read(kMeasurementBlock), Lane::Mailbox);
  ASSERT_TRUE(WaitFor([&] { return meas.count() >= 1; }, 20000));
  const Measurements& m = meas.last();
  EXPECT_NEAR(m.tvccVolt, 3.3f, 0.2f);
  EXPECT_EQ(m.gpioOut & 0x3FF, 0x0008);
}

TEST_F(LinkE2E, CyclesRecoverFromDropsSplitsAndCorruption) {
  SimProcess sim({"--drop-rate", "0.05", "--corrupt-rate", "0.05", "--split", "--seed", "7"});
  ASSERT_TRUE(sim.ok()) << sim.output().toStdString();
  TFormTcp tcp;
  PointAt(tcp, sim);
  EventSpy<CapturePtr> captures(&tcp);
  Subscribe<CapturePtr>(&tcp, &tcp, [&tcp](const CapturePtr&) { tcp.CaptureTaken(); });
  tcp.SetDepthIndex(0);
  tcp.SetAutoReadWave(true);
  EXPECT_TRUE(WaitFor([&] { return captures.count() >= 5; }, 30000)) << captures.count();
  tcp.SetAutoReadWave(false);
}

TEST_F(LinkE2E, AMergedLateReplyAnswersTheNextReadOnce) {
  SimProcess sim({"--merge"});
  ASSERT_TRUE(sim.ok());
  TFormTcp tcp;
  PointAt(tcp, sim);
  EventSpy<Measurements> meas(&tcp);
  std::optional<Outcome> first;
  tcp.Submit(Request::Read(kMeasurementBlock), Lane::Mailbox, [&](const Completion& c) { first = c.outcome; });
  ASSERT_TRUE(WaitFor([&] { return first.has_value(); }, 20000));  // held back: time-out
  EXPECT_EQ(*first, Outcome::TimedOut);
  EXPECT_EQ(meas.count(), 0);
  // The held-back answer comes merged with the next: the same read, so it
  // answers it; the frame after it finds nothing waiting and is dropped.
  tcp.Submit(Request::Read(kMeasurementBlock), Lane::Mailbox);
  EXPECT_TRUE(WaitFor([&] { return meas.count() == 1 && tcp.droppedReplies() == 1; }, 20000))
      << meas.count() << " " << tcp.droppedReplies();
}

// Against the simulator: a post replaced before the worker took it, and the
// one that took its place answered with the registers asked for.
TEST_F(LinkE2E, CompletionsSayWhatBecameOfEachPost) {
  SimProcess sim{QStringList{}};
  ASSERT_TRUE(sim.ok());
  TFormTcp tcp;
  PointAt(tcp, sim);
  std::vector<Completion> done;
  auto keep = [&](const Completion& c) { done.push_back(c); };
  // Both posted while the link thread is held, so the first is still in the
  // slot when the second comes.
  std::atomic<bool> held{false}, release{false};
  tcp.RunOnLink([&](InstrumentState&) {
    held = true;
    while (!release) QThread::usleep(100);
  });
  ASSERT_TRUE(WaitFor([&] { return held.load(); }, 20000));
  const RequestId first = tcp.Submit(Request::Write(TVCC_SET_MV, 1800), Lane::Mailbox, keep);
  const RequestId second = tcp.Submit(Request::Read(TVCC_SET_MV, 1), Lane::Mailbox, keep);
  release = true;
  ASSERT_TRUE(WaitFor([&] { return done.size() >= 2; }, 20000));
  EXPECT_EQ(done[0].id, first);
  EXPECT_EQ(done[0].outcome, Outcome::Replaced);
  EXPECT_EQ(done[1].id, second);
  EXPECT_EQ(done[1].outcome, Outcome::Answered);
  ASSERT_EQ(done[1].registers.size(), 1u);
  EXPECT_NE(done[1].registers[0], 1800) << "the replaced write went out";
  // An exception reply reaches the caller with its code.
  done.clear();
  tcp.Submit(Request::Read(0x7000, 2), Lane::Mailbox, keep);
  ASSERT_TRUE(WaitFor([&] { return !done.empty(); }, 20000));
  EXPECT_EQ(done[0].outcome, Outcome::Exception);
  EXPECT_EQ(done[0].exceptionCode, 2);
}

TEST_F(LinkE2E, SearchFindsThreeInstruments) {
  SimProcess sim({"--instruments", "3"});
  ASSERT_TRUE(sim.ok());
  TFormTcp tcp;
  PointAt(tcp, sim);
  EventSpy<DeviceFound> found(&tcp);
  int listed = -1;
  tcp.PostSearch([&](const Completion& c) { listed = c.found; });
  ASSERT_TRUE(WaitFor([&] { return listed >= 0; }, 20000));
  EXPECT_EQ(listed, 3);
  EXPECT_EQ(found.count(), 3);
  QSet<QByteArray> macs;
  for (const DeviceFound& d : found.seen) macs.insert(QByteArray(reinterpret_cast<const char*>(d.device.mac.data()), 6));
  EXPECT_EQ(macs.size(), 3);
}

// Only the instrument's own answer, from its address and port, ends a wait;
// search records count only while a search runs, from whoever answers it.
TEST_F(LinkE2E, OnlyTheInstrumentsOwnAnswerIsTaken) {
  TFormTcp tcp;
  QUdpSocket silent;  // an instrument that never answers by itself
  // Another host at the instrument's port: the port picked may be held on
  // 127.0.0.3 (or on all addresses) by a test beside this one, so pick again.
  QUdpSocket otherHost, otherPort;
  bool bound = false;
  for (int attempt = 0; attempt < 50 && !bound; ++attempt) {
    silent.close();
    otherHost.close();
    bound = silent.bind(QHostAddress::LocalHost, 0) &&
            otherHost.bind(QHostAddress(QStringLiteral("127.0.0.3")), silent.localPort());
  }
  ASSERT_TRUE(bound);
  ASSERT_TRUE(otherPort.bind(QHostAddress::LocalHost, 0));
  tcp.SetInterface(Interface::Ethernet);
  tcp.SetInstrumentAddress(QStringLiteral("127.0.0.1"));
  tcp.SetBroadcastAddress(QStringLiteral("127.0.0.1"));
  tcp.SetScanPort(silent.localPort());
  EventSpy<Measurements> meas(&tcp);
  EventSpy<DeviceFound> found(&tcp);
  // A reply wait the strangers' datagrams cannot outlast on a busy machine.
  Request read = Request::Read(kMeasurementBlock);
  read.timeoutMs = 60000;
  tcp.Submit(std::move(read), Lane::Mailbox);
  ASSERT_TRUE(silent.waitForReadyRead(20000));
  silent.readDatagram(nullptr, 0);

  Bytes reply{0x01, 0x03, 48};
  reply.resize(3 + 48, 0);
  AppendCrc(reply);
  const Bytes record = test::SearchRecord(0x07);
  auto send = [&](QUdpSocket& s, const Bytes& b) {
    s.writeDatagram(reinterpret_cast<const char*>(b.data()), qint64(b.size()), QHostAddress::LocalHost,
                    tcp.udpLocalPort());
  };
  send(otherHost, reply);
  send(otherPort, reply);
  send(otherHost, record);
  ASSERT_TRUE(WaitFor([&] { return tcp.droppedDatagrams() >= 3; }, 20000)) << tcp.droppedDatagrams();
  EXPECT_EQ(meas.count(), 0);
  EXPECT_EQ(found.count(), 0);
  send(silent, reply);
  EXPECT_TRUE(WaitFor([&] { return meas.count() == 1; }, 20000));
  // The instrument's answer again, now that nothing waits.
  send(silent, reply);
  EXPECT_TRUE(WaitFor([&] { return tcp.droppedReplies() == 1; }, 20000));
  EXPECT_EQ(meas.count(), 1);

  // A search takes the records of every instrument that answers it.
  int listed = -1;
  tcp.PostSearch([&](const Completion& c) { listed = c.found; });
  ASSERT_TRUE(silent.waitForReadyRead(20000));
  send(otherHost, record);
  ASSERT_TRUE(WaitFor([&] { return listed >= 0; }, 20000));
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(found.count(), 1);
}

TEST_F(LinkE2E, ReadBackThroughTheHostLandsInAFile) {
  QTemporaryDir dir;
  QByteArray image(4096, 0);
  for (int i = 0; i < image.size(); ++i) image[i] = char(i * 7 + 1);
  QFile img(dir.filePath("target.bin"));
  ASSERT_TRUE(img.open(QIODevice::WriteOnly));
  img.write(image);
  img.close();
  SimProcess sim({"--target-image", img.fileName(), "--target-base", "0x08000000"});
  ASSERT_TRUE(sim.ok()) << sim.output().toStdString();
  TFormTcp tcp;
  PointAt(tcp, sim);
  std::optional<Completion> refused, done;
  tcp.PostReadback(0x08000000, 0, dir.path(), [&](const Completion& c) { refused = c; });
  ASSERT_TRUE(WaitFor([&] { return refused.has_value(); }, 20000));
  EXPECT_EQ(refused->job, JobResult::Refused);
  EventSpy<JobFinished> finished(&tcp);
  tcp.PostReadback(0x08000000, 2048, dir.path(), [&](const Completion& c) { done = c; });
  const QString out = dir.filePath("read_0x08000000_2kB");
  ASSERT_TRUE(WaitFor([&] { return done.has_value(); }, 20000));
  EXPECT_TRUE(done->ok());
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.first().path, out.toStdString());
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), image.left(2048));
}

// A port that cannot be opened says why, before the closed state it ends in.
TEST(LinkSerial, AFailedOpenSaysWhyBeforeTheState) {
  TFormTcp tcp;
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("no-such-tty"));
  QStringList order;
  SerialFailure failure;
  QObject::connect(&tcp, &TFormTcp::serialFailed, &tcp, [&](const SerialFailure& f) {
    failure = f;
    order << QStringLiteral("failed");
  });
  QObject::connect(&tcp, &TFormTcp::serialStateChanged, &tcp,
                   [&](bool open) { order << (open ? QStringLiteral("open") : QStringLiteral("closed")); });
  tcp.OpenSerial(missing);
  ASSERT_TRUE(WaitFor([&] { return order.size() >= 2; }, 20000));
  EXPECT_EQ(order, (QStringList{QStringLiteral("failed"), QStringLiteral("closed")}));
  EXPECT_EQ(failure.port, missing);
  EXPECT_TRUE(failure.opening);
  EXPECT_EQ(failure.kind, SerialFailure::Kind::NotFound);
  EXPECT_FALSE(failure.reason.isEmpty());
  EXPECT_FALSE(tcp.serialOpen());
}

TEST_F(LinkE2E, SerialOverPtyAndPullingItRaisesTheFailureCount) {
  auto sim = std::make_unique<SimProcess>(QStringList{}, true);
  ASSERT_TRUE(sim->ok()) << sim->output().toStdString();
  TFormTcp tcp;
  tcp.SetInterface(Interface::Usb);
  QSignalSpy opened(&tcp, &TFormTcp::serialStateChanged);
  tcp.OpenSerial(sim->ptyPath());
  ASSERT_TRUE(WaitFor([&] { return opened.count() >= 1; }, 20000));
  ASSERT_TRUE(opened.first().at(0).toBool());
  EventSpy<CapturePtr> captures(&tcp);
  Subscribe<CapturePtr>(&tcp, &tcp, [&tcp](const CapturePtr&) { tcp.CaptureTaken(); });
  tcp.SetAutoReadWave(true);
  ASSERT_TRUE(WaitFor([&] { return captures.count() >= 2; }, 10000));
  EXPECT_EQ(tcp.failureCount(), 0);
  sim.reset();  // the instrument is gone
  EXPECT_TRUE(WaitFor([&] { return tcp.failureCount() >= 1 || !tcp.serialOpen(); }, 20000));
  tcp.SetAutoReadWave(false);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
