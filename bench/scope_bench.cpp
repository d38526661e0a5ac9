// The oscilloscope page drawing captures, offscreen. Run by scenario_scope.sh.
//   scope_bench refresh DEPTH N   median ms of both channels refreshed from a
//                                 finished capture and replotted
//   scope_bench frame DEPTH N     median CPU ms of the page's thread for a
//                                 capture drawn: refreshed, replotted and the
//                                 page painted and put on the screen, as one
//                                 frame of a continuous capture costs
//   scope_bench analysis DEPTH N  median ms of the measurements and the
//                                 spectrum of both channels of a capture
//   scope_bench capture PORT N    median ms from the last page reply of a 16K
//                                 capture arriving to the chart replotted,
//                                 through the real link (UDP to korvato-sim on
//                                 PORT) and the page's draw timer
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <qcustomplot.h>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/bench_timing.h"
#include "comm/tformtcp.h"
#include "link/registers.h"
#include "panels/model/frequency_content.h"
#include "panels/model/waveform_measurements.h"
#include "panels/scope_panel.h"
#include "panels/trace_graph.h"

using namespace korvato;
using namespace korvato::bench;

namespace {

std::shared_ptr<Capture> Signal(uint32_t depth) {
  auto c = std::make_shared<Capture>();
  c->depth = depth;
  c->ch1.resize(depth);
  c->ch2.resize(depth);
  for (uint32_t i = 0; i < depth; ++i) {
    c->ch1[i] = float(std::sin(i * 0.01) + 0.05 * std::sin(i * 1.7));
    c->ch2[i] = (i / 500) % 2 ? 3.3f : 0.0f;
  }
  return c;
}

void Refresh(ScopePanel& scope, uint32_t depth, int n) {
  std::vector<double> ms;
  for (int i = 0; i < n + 3; ++i) {
    auto c = Signal(depth);
    const auto t = Steady::now();
    scope.OfferCapture(c);
    scope.TimerTCPTimer();
    if (i >= 3) ms.push_back(MsSince(t));  // warm-up
    QCoreApplication::processEvents();
  }
  std::printf("%.3f\n", Median(ms));
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void Frame(ScopePanel& scope, uint32_t depth, int n) {
  std::vector<double> ms;
  for (int i = 0; i < n + 3; ++i) {
    auto c = Signal(depth);
    const double t = ThreadCpuMs();
    scope.OfferCapture(c);
    scope.TimerTCPTimer();
    QCoreApplication::sendPostedEvents();  // the paints the draw asked for, and the copy to the screen
    if (i >= 3) ms.push_back(ThreadCpuMs() - t);
    QCoreApplication::processEvents();
  }
  std::printf("%.3f\n", Median(ms));
}

void Analysis(uint32_t depth, int n) {
  const auto c = Signal(depth);
  std::vector<double> ms;
  double sink = 0;
  for (int i = 0; i < n + 3; ++i) {
    const auto t = Steady::now();
    for (const auto* samples : {&c->ch1, &c->ch2}) {
      const WaveformMeasurements m = MeasureWaveform(*samples, 1e6);
      const Spectrum s = ComputeSpectrum(*samples, 1e6);
      sink += m.vppV.value_or(0) + s.dbv[SpectrumPeak(s)];
    }
    if (i >= 3) ms.push_back(MsSince(t));  // the first builds the transform's plan
  }
  std::fprintf(stderr, "%g\n", sink * 0);
  std::printf("%.3f\n", Median(ms));
}

// Between the app and the simulator on loopback: notes when the reply to the
// read of the last CH2 page of a 16K capture passes.
class Relay {
 public:
  explicit Relay(quint16 simPort) {
    front_ = Bound();
    back_ = Bound();
    sim_.sin_family = AF_INET;
    sim_.sin_port = htons(simPort);
    sim_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    thread_ = std::thread([this] { Run(); });
  }
  ~Relay() {
    stop_ = true;
    thread_.join();
    close(front_);
    close(back_);
  }
  quint16 port() const {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(front_, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
  }
  Steady::time_point lastPage() const { return Steady::time_point(Steady::duration(lastPage_.load())); }

 private:
  static int Bound() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return s;
  }
  void Run() {
    uint8_t buf[4096];
    sockaddr_in app{};
    int lastStart = -1;
    while (!stop_) {
      pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
      if (poll(fds, 2, 50) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        socklen_t n = sizeof app;
        const ssize_t len = recvfrom(front_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&app), &n);
        if (len >= 4) lastStart = buf[2] << 8 | buf[3];
        if (len > 0) sendto(back_, buf, size_t(len), 0, reinterpret_cast<const sockaddr*>(&sim_), sizeof sim_);
      }
      if (fds[1].revents & POLLIN) {
        const ssize_t len = recv(back_, buf, sizeof buf, 0);
        if (len == 5 + 1024 && lastStart == CH2_WAVE_PAGE + 63) lastPage_ = Steady::now().time_since_epoch().count();
        if (len > 0) sendto(front_, buf, size_t(len), 0, reinterpret_cast<const sockaddr*>(&app), sizeof app);
      }
    }
  }
  int front_ = -1, back_ = -1;
  sockaddr_in sim_{};
  std::atomic<bool> stop_{false};
  std::atomic<Steady::rep> lastPage_{0};
  std::thread thread_;
};

int CaptureToScreen(ScopePanel& scope, quint16 simPort, int n) {
  Relay relay(simPort);
  TFormTcp tcp;
  tcp.SetInterface(Interface::Ethernet);
  tcp.SetInstrumentAddress(QStringLiteral("127.0.0.1"));
  tcp.SetBroadcastAddress(QStringLiteral("127.0.0.1"));
  tcp.SetScanPort(relay.port());
  scope.SetLink(&tcp);
  scope.findChild<QComboBox*>(QStringLiteral("ComboBoxFreq"))->setCurrentIndex(14);
  scope.findChild<QComboBox*>(QStringLiteral("ComboBoxSampleSize"))->setCurrentIndex(4);  // 16K
  auto* chart = scope.findChild<QCustomPlot*>(QStringLiteral("Chart1"));
  std::vector<double> ms;
  int drawn = 0;
  Steady::time_point measured;
  QEventLoop loop;
  QObject::connect(chart, &QCustomPlot::afterReplot, &loop, [&] {
    const Steady::time_point last = relay.lastPage();
    if (dynamic_cast<TraceGraph*>(chart->graph(0))->samples().size() != 16384 || last.time_since_epoch().count() == 0 || last == measured) return;
    measured = last;                               // one figure a capture, whatever else replots
    if (++drawn > 2) ms.push_back(MsSince(last));  // the first cycles may hold older settings
    if (int(ms.size()) >= n) loop.quit();
  });
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  scope.CaptureStart();
  loop.exec();
  tcp.SetAutoReadWave(false);
  if (int(ms.size()) < n) return 1;
  std::printf("%.3f\n", Median(ms));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: scope_bench refresh|frame DEPTH N | analysis DEPTH N | capture PORT N\n");
    return 2;
  }
  const QString mode = QString::fromLatin1(argv[1]);
  const int n = std::max(1, atoi(argv[3]));
  if (mode == QLatin1String("analysis")) {
    Analysis(uint32_t(atoi(argv[2])), n);
    return 0;
  }
  ScopePanel scope;
  scope.resize(900, 320);  // about the page's size in the window
  scope.show();
  scope.ResetView();
  scope.findChild<QComboBox*>(QStringLiteral("ComboBoxFreq"))->setCurrentIndex(14);
  QCoreApplication::processEvents();
  if (mode == QLatin1String("refresh")) {
    Refresh(scope, uint32_t(atoi(argv[2])), n);
    return 0;
  }
  if (mode == QLatin1String("frame")) {
    Frame(scope, uint32_t(atoi(argv[2])), n);
    return 0;
  }
  if (mode == QLatin1String("capture")) return CaptureToScreen(scope, quint16(atoi(argv[2])), n);
  return 2;
}
