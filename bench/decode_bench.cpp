// The protocol decoders, offscreen. Run by scenario_scope_decode.sh.
//   decode_bench uart N      median ms of a UART decode of a 16K capture
//                            (threshold, logic, libsigrokdecode), warm
//   decode_bench uart-cpu N  the same as CPU time of all threads (the
//                            decoder runs on a thread of its own), which a
//                            loaded machine inflates less
//   decode_bench refresh N   median ms of the oscilloscope page's GUI work
//                            for a 16K capture with a UART decoder row shown:
//                            the refresh and replot, then the rows and the
//                            table drawn (the decode itself runs on the
//                            panel's thread and is not counted)
//   decode_bench refresh-cpu N  the same as CPU time of the page's thread,
//                            which a loaded machine inflates less
#include <QApplication>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "decode/decode_run.h"
#include "panels/decode_panel.h"
#include "panels/decode_rows.h"
#include "panels/scope_panel.h"

using namespace korvato;
using namespace korvato::bench;

namespace {

// "Hello, world" at 115200 Bd, 1 MHz sampling, on CH1; CH2 at 0 V.
std::shared_ptr<Capture> UartCapture() {
  auto c = std::make_shared<Capture>();
  c->depth = 16384;
  const std::string text = "Hello, world";
  std::vector<int> bits;
  for (unsigned char ch : text) {
    bits.push_back(0);
    for (int b = 0; b < 8; ++b) bits.push_back((ch >> b) & 1);
    bits.push_back(1);
  }
  bits.insert(bits.end(), 10, 1);
  for (uint32_t i = 0; i < c->depth; ++i) {
    const auto bit = size_t(double(i) / 1e6 * 115200) % bits.size();
    c->ch1.push_back(bits[bit] ? 3.3f : 0.0f);
    c->ch2.push_back(0.0f);
  }
  return c;
}

double ClockMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

int Uart(int n, bool cpu) {
  std::string error;
  auto spec = decode::ParseDecodeSpec("uart:ch=1:baud=115200", 2, error);
  if (!spec) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
  const auto c = UartCapture();
  const std::vector<std::span<const float>> analog = {c->ch1, c->ch2};
  std::vector<double> ms;
  size_t bytes = 0;
  for (int i = 0; i < n + 3; ++i) {
    const auto t = Steady::now();
    const double c0 = ClockMs();
    const auto out = decode::DecodeAnalog(*spec, analog, 1e6);
    if (i >= 3)
      ms.push_back(cpu ? ClockMs() - c0 : MsSince(t));  // the interpreter starts and the decoder loads in the first
    bytes = std::count_if(out.annotations.begin(), out.annotations.end(),
                          [](const decode::Annotation& a) { return a.row == "rx-data"; });
  }
  if (bytes < 100) return std::fprintf(stderr, "only %zu bytes decoded\n", bytes), 1;
  std::printf("%.3f\n", Median(ms));
  return 0;
}

bool WaitDecoded(DecodePanel& panel) {
  QEventLoop loop;
  bool done = false;
  auto c = QObject::connect(&panel, &DecodePanel::decoded, &loop, [&] {
    done = true;
    loop.quit();
  });
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(c);
  return done;
}

int Refresh(int n, bool cpu) {
  // Wall clock, or the CPU time of this (the page's) thread.
  const auto now = [cpu] { return ClockMs(cpu ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC); };
  ScopePanel scope;
  scope.resize(1200, 700);
  scope.show();
  DecodePanel& panel = *scope.decodePanel();
  if (!panel.SetSpecs(QStringLiteral("uart:ch=1:baud=115200"))) return 1;
  std::vector<double> ms;
  for (int i = 0; i < n + 3; ++i) {
    auto c = UartCapture();
    double t = now();
    scope.OfferCapture(c);
    scope.TimerTCPTimer();
    double gui = now() - t;
    if (!WaitDecoded(panel)) return std::fprintf(stderr, "no decode\n"), 1;
    t = now();
    panel.rows()->repaint();
    panel.table()->viewport()->repaint();
    gui += now() - t;
    if (i >= 3) ms.push_back(gui);
    QCoreApplication::processEvents();
  }
  if (panel.rows()->trackCount() < 1) return std::fprintf(stderr, "no decoder row\n"), 1;
  std::printf("%.3f\n", Median(ms));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) return std::fprintf(stderr, "usage: decode_bench uart|refresh N\n"), 2;
  const int n = std::max(1, std::atoi(argv[2]));
  if (std::strcmp(argv[1], "uart") == 0) return Uart(n, false);
  if (std::strcmp(argv[1], "uart-cpu") == 0) return Uart(n, true);
  if (std::strcmp(argv[1], "refresh") == 0) return Refresh(n, false);
  if (std::strcmp(argv[1], "refresh-cpu") == 0) return Refresh(n, true);
  return 2;
}
