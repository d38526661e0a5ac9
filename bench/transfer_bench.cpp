// The file transfer of a 1 MB file, the upgrade of a 2 MB image and a 1 MB
// read-back against korvato-sim pacing its replies at 2 000 000 baud on its
// pty, with our requests paced the same way. Each figure is the wire-limit
// time of the bytes exchanged divided by the measured time (1.0 = the wire).
#include <chrono>
#include <cstdio>

#include "link/registers.h"
#include "sim_harness.h"

using namespace korvato;
using namespace korvato::test;

namespace {

constexpr uint32_t kBaud = 2000000;

struct Bench {
  TempDir dir;
  SimProcess sim;
  SimLink link;

  bool Start(std::vector<std::string> extra) {
    std::vector<std::string> args = {"--no-udp", "--pty",  dir / "tty",          "--fs",
                                     dir / "fs", "--baud", std::to_string(kBaud)};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!sim.Start(SimBinary(), args) || !link.OpenPty(dir / "tty")) {
      std::fprintf(stderr, "cannot start the simulator: %s\n", sim.error.c_str());
      return false;
    }
    link.baud = kBaud;
    return true;
  }

  // Runs `start` and the worker until idle; prints the ratio.
  void Measure(const char* name, const std::function<void()>& start) {
    const uint64_t sent0 = link.bytesSent, received0 = link.bytesReceived;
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
    std::fflush(stdout);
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
