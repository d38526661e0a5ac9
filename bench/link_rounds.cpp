// Round trips of a 24-register read through the link against a reference
// client, interleaved in one process so that both see the same machine:
// ROUNDS rounds of N reads each, the order rotated every round, the
// reference spaced like the link's caller. Prints one line a round:
//   <link median us> <reference median us> <link thread CPU us per round trip>
//   link_rounds udp PORT ROUNDS N | pty PATH ROUNDS N
#include <time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "comm/tformtcp.h"
#include "link/registers.h"
#include "reference_clients.h"

using namespace korvato;

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Wait(TFormTcp& tcp, auto signal, int timeoutMs) {
  QEventLoop loop;
  QObject::connect(&tcp, signal, &loop, &QEventLoop::quit);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
}

// CPU time of the link thread, read on it.
double LinkThreadCpuUs(TFormTcp& tcp) {
  std::atomic<double> us{-1};
  tcp.RunOnLink([&us](InstrumentState&) {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    us = double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
  });
  while (us.load() < 0) QCoreApplication::processEvents();
  return us.load();
}

struct LinkRound {
  double medianUs = 0;  // request out to reply decoded, on the link thread
  double gapUs = 0;     // median time between a reply and the next request
  double cpuUsPerRtt = 0;
};

LinkRound LinkReads(TFormTcp& tcp, int n) {
  std::vector<double> rtt, window;
  const double cpuBefore = LinkThreadCpuUs(tcp);
  QElapsedTimer t;
  for (int i = 0; i < n + 10; ++i) {
    t.start();
    bool done = false;
    tcp.Submit(Request::Read(kMeasurementBlock), Lane::Mailbox, [&done](const Completion&) { done = true; });
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (i < 10) continue;  // warm-up
    rtt.push_back(tcp.lastRoundTripUs());
    window.push_back(double(t.nsecsElapsed()) / 1000.0);
  }
  const double cpu = LinkThreadCpuUs(tcp) - cpuBefore;
  LinkRound r;
  r.medianUs = Median(rtt);
  r.gapUs = std::max(0.0, Median(window) - r.medianUs);
  r.cpuUsPerRtt = cpu / (n + 10);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 5) {
    std::fprintf(stderr, "usage: link_rounds udp PORT ROUNDS N | pty PATH ROUNDS N\n");
    return 2;
  }
  const QString mode = argv[1], target = argv[2];
  const int rounds = std::max(1, atoi(argv[3])), n = std::max(1, atoi(argv[4]));
  const bool udp = mode == QStringLiteral("udp");
  TFormTcp tcp;
  if (udp) {
    tcp.SetInterface(Interface::Ethernet);
    tcp.SetInstrumentAddress(QStringLiteral("127.0.0.1"));
    tcp.SetBroadcastAddress(QStringLiteral("127.0.0.1"));
    tcp.SetScanPort(quint16(target.toUInt()));
  } else {
    tcp.SetInterface(Interface::Usb);
  }
  // The pty takes one client at a time: the link lets go of it while the
  // reference reads.
  auto open = [&] {
    if (udp) return true;
    tcp.OpenSerial(target);
    Wait(tcp, &TFormTcp::serialStateChanged, 3000);
    return tcp.serialOpen();
  };
  auto close = [&] {
    if (udp) return;
    tcp.CloseSerial();
    Wait(tcp, &TFormTcp::serialStateChanged, 3000);
  };
  double gapUs = 20;
  for (int round = 0; round < rounds; ++round) {
    LinkRound ours;
    std::vector<double> ref;
    auto runLink = [&] {
      if (!open()) std::exit(1);
      ours = LinkReads(tcp, n);
      gapUs = ours.gapUs;
      close();
    };
    auto runRef = [&] {
      const QByteArray path = target.toLocal8Bit();
      ref = udp ? bench::TimeRawUdp(int(target.toUInt()), n, 10, gapUs)
                : bench::TimeModbusPty(path.constData(), n, 10, gapUs);
    };
    if (round % 2 == 0) {
      runLink();
      runRef();
    } else {
      runRef();
      runLink();
    }
    std::printf("%.2f %.2f %.2f\n", ours.medianUs, Median(ref), ours.cpuUsPerRtt);
    std::fflush(stdout);
  }
  return 0;
}
