// The link as the windows use it, against korvato-sim: round trips of a
// 24-register read, the capture cycle against the wire limit, and the CPU an
// idle link costs. Run by scenario_link.sh.
//   link_e2e rtt-udp PORT N | rtt-pty PATH N | capture PATH CYCLES [HOSTLOG] | idle PORT SECONDS
//   link_e2e breakdown HOSTLOG SIMLOG BAUD PREFIX
// The capture writes the link's own reads and writes into HOSTLOG; the
// breakdown pairs them with the simulator's --wire-log once it has ended.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "comm/tformtcp.h"
#include "link/registers.h"
#include "wire_breakdown.h"

using namespace korvato;
using korvato::bench::HostStamps;

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Wait(TFormTcp& tcp, auto signal, int timeoutMs) {
  QEventLoop loop;
  QObject::connect(&tcp, signal, &loop, &QEventLoop::quit);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
}

// Until the next event of type E.
template <typename E>
void WaitFor(TFormTcp& tcp, int timeoutMs) {
  QEventLoop loop;
  Subscribe<E>(&tcp, &loop, [&loop](const E&) { loop.quit(); });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Prints two medians: the link's own round trip (request out to reply
// decoded, as a blocking client measures it) and the window's (post to the
// decoded values arriving on the GUI thread, two thread hops more).
void RoundTrips(TFormTcp& tcp, int n) {
  std::vector<double> link, window;
  QElapsedTimer t;
  for (int i = 0; i < n + 10; ++i) {
    t.start();
    tcp.Submit(Request::Read(kMeasurementBlock), Lane::Mailbox);
    WaitFor<Measurements>(tcp, 1000);
    if (i < 10) continue;  // warm-up
    window.push_back(double(t.nsecsElapsed()) / 1000.0);
    link.push_back(tcp.lastRoundTripUs());
  }
  std::printf("%.1f %.1f\n", Median(link), Median(window));
}

void PointAtUdp(TFormTcp& tcp, quint16 port) {
  tcp.SetInterface(Interface::Ethernet);
  tcp.SetInstrumentAddress(QStringLiteral("127.0.0.1"));
  tcp.SetBroadcastAddress(QStringLiteral("127.0.0.1"));
  tcp.SetScanPort(port);
}

bool OpenPty(TFormTcp& tcp, const QString& path) {
  tcp.SetInterface(Interface::Usb);
  tcp.OpenSerial(path);
  Wait(tcp, &TFormTcp::serialStateChanged, 3000);
  return tcp.serialOpen();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "breakdown") {
    const auto host = bench::ReadWireLog(argv[2]), sim = bench::ReadWireLog(argv[3]);
    bench::PrintBreakdown(argv[5], host.stamps, sim.stamps, uint32_t(atoi(argv[4])), host.fromNs, false);
    return 0;
  }
  QCoreApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(
        stderr,
        "usage: link_e2e rtt-udp PORT N | rtt-pty PATH N | capture PATH CYCLES [HOSTLOG] | idle PORT SECONDS | "
        "breakdown HOSTLOG SIMLOG BAUD PREFIX\n");
    return 2;
  }
  const QString mode = argv[1], target = argv[2];
  const int n = std::max(1, atoi(argv[3]));
  // The capture's trace writes here from the link thread: these outlive it.
  std::mutex stampsMu;
  HostStamps stamps;
  TFormTcp tcp;
  if (mode == "rtt-udp") {
    PointAtUdp(tcp, quint16(target.toUInt()));
    RoundTrips(tcp, n);
  } else if (mode == "rtt-pty") {
    if (!OpenPty(tcp, target)) return 1;
    RoundTrips(tcp, n);
  } else if (mode == "capture") {
    tcp.SetWireTrace([&](const TFormTcp::WireEvent& e) {
      std::lock_guard lock(stampsMu);
      if (e.sent)
        stamps.Wrote(e.size, e.steadyNs);
      else
        stamps.Read(e.size, e.steadyNs);
    });
    if (!OpenPty(tcp, target)) return 1;
    Subscribe<CapturePtr>(&tcp, &tcp, [&tcp](const CapturePtr&) { tcp.CaptureTaken(); });
    tcp.SetDepthIndex(4);  // 16K a channel
    tcp.SetAutoReadWave(true);
    WaitFor<CapturePtr>(tcp, 20000);  // first cycle: start from a clean point
    const int64_t fromNs = bench::SteadyNs();
    const quint64 timed0 = tcp.timedSteps();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) WaitFor<CapturePtr>(tcp, 20000);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    const quint64 timed = tcp.timedSteps() - timed0;
    tcp.SetAutoReadWave(false);
    if (argc > 4) {
      std::lock_guard lock(stampsMu);
      bench::WriteWireLog(argv[4], stamps.stamps(), fromNs);
    }
    // Bytes of one cycle: capture request and echo, 64 pages a channel (8-byte
    // request, 1029-byte reply), the measurement and raw ADC reads.
    const double bytes = 16 + 2 * 64 * (8 + 1029) + (8 + 53) + (8 + 41);
    const double wire = n * bytes * 10 / 2000000.0;
    std::printf("%.3f %.3f %.1f\n", wire / seconds, seconds / n, double(timed) / n);
  } else if (mode == "idle") {
    PointAtUdp(tcp, quint16(target.toUInt()));
    tcp.Submit(Request::Read(kMeasurementBlock), Lane::Mailbox);  // connected: one exchange
    WaitFor<Measurements>(tcp, 1000);
    const double before = CpuSeconds();
    QTimer::singleShot(n * 1000, &app, &QCoreApplication::quit);
    app.exec();
    std::printf("%.4f\n", CpuSeconds() - before);
  } else {
    return 2;
  }
  return 0;
}
