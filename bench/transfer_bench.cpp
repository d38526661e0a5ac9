// The file transfer of a 1 MB file, the upgrade of a 2 MB image and a 1 MB
// read-back against korvato-sim pacing its replies at 2 000 000 baud on its
// pty, with our requests paced the same way. Each figure is the wire-limit
// time of the bytes exchanged divided by the measured time (1.0 = the wire),
// with where the rest of the time goes (wire_breakdown.h).
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "link/registers.h"
#include "sim_harness.h"
#include "wire_breakdown.h"

using namespace korvato;
using namespace korvato::test;

namespace {

constexpr uint32_t kBaud = 2000000;

struct Bench {
  TempDir dir;
  ForkedSim sim;
  SimLink link;
  bench::HostStamps stamps;

  bool Start(std::vector<std::string> extra) {
    std::vector<std::string> args = {"--no-udp",      "--pty",  dir / "tty",           "--fs",
                                     dir / "fs",      "--baud", std::to_string(kBaud), "--wire-log",
                                     dir / "wire.log"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!sim.Start(SimBinary(), args) || !link.OpenPty(dir / "tty")) {
      std::fprintf(stderr, "cannot start the simulator: %s\n", sim.error.c_str());
      return false;
    }
    link.baud = kBaud;
    // A request is written when its last byte would be out: its first left
    // its wire time earlier.
    link.onWire = [this](bool sent, size_t n) {
      if (sent)
        stamps.Wrote(n, bench::SteadyNs() - int64_t(n) * 10 * 1000000000ll / kBaud);
      else
        stamps.Read(n);
    };
    return true;
  }

  // Runs `start` and the worker until idle; prints the ratio.
  void Measure(const char* name, const std::function<void()>& start) {
    const uint64_t sent0 = link.bytesSent, received0 = link.bytesReceived;
    const size_t frames0 = link.sentFunctions.size();
    const uint64_t idle0 = link.idleWakes;
    const int64_t fromNs = bench::SteadyNs();
    const auto t0 = std::chrono::steady_clock::now();
    start();
    if (!link.Run([&] { return link.core.worker.state() == kIdle; }, 120000)) {
      std::fprintf(stderr, "%s: did not finish\n", name);
      return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const uint64_t bytes = link.bytesSent - sent0 + link.bytesReceived - received0;
    const double wire = double(bytes) * 10 / kBaud;
    std::printf("figure transfer.%s_wire_ratio = %.3f\n", name, wire / seconds);
    std::printf("figure transfer.%s_seconds = %.3f s\n", name, seconds);
    std::printf("figure transfer.%s_bytes = %llu bytes\n", name, static_cast<unsigned long long>(bytes));
    const size_t frames = std::max<size_t>(1, link.sentFunctions.size() - frames0);
    std::printf("figure transfer.%s_idle_wakes_per_exchange = %.2f\n", name, double(link.idleWakes - idle0) / frames);
    // The simulator writes its log out when it ends.
    sim.Stop();
    bench::PrintBreakdown(std::string("transfer.") + name, stamps.stamps(), bench::ReadWireLog(dir / "wire.log").stamps,
                          kBaud, fromNs, true);
  }
};

void FileTransfer() {
  Bench b;
  if (!b.Start({})) return;
  const std::string app = b.dir / "app";
  WriteWholeFile(app + "/big.bin", Pattern(1 << 20, 1));
  auto list = std::make_shared<FileListPayload>();
  list->appDir = app;
  list->entries.push_back({"big.bin", app, "File"});
  b.Measure("file", [&] {
    b.link.Post(kCmdFileTransfer, list);
    b.link.core.worker.WorkerStateStep();
  });
}

void Upgrade() {
  Bench b;
  if (!b.Start({"--firmware-out", b.dir / "fw.out"})) return;
  b.link.mailbox.PostWrite(SYS_CMD, kSysCmdEnterBoot);
  b.link.RunJob(5000);
  b.link.jobs.upgrade.SetImage(Pattern(kMaxUpgradeImage, 2), "fw.bin");
  b.Measure("upgrade", [&] { b.link.core.worker.SetState(kUpgStart); });
}

void Readback() {
  Bench b;
  WriteWholeFile(b.dir / "target.bin", Pattern(1 << 20, 3));
  if (!b.Start({"--target-image", b.dir / "target.bin"})) return;
  auto p = std::make_shared<ReadbackPayload>();
  p->base = 0x08000000;
  p->total = 1 << 20;
  p->appDir = b.dir.path;
  b.Measure("readback", [&] {
    b.link.Post(kCmdReadback, p);
    b.link.core.worker.WorkerStateStep();
  });
}

}  // namespace

int main() {
  if (SimBinary().empty()) {
    std::puts("korvato-sim is not built; no transfer figures");
    return 0;
  }
  FileTransfer();
  Upgrade();
  Readback();
  return 0;
}
