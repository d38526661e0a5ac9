#pragma once
// Runs the protocol core and the transfer jobs against a korvato-sim process
// over a real UDP socket or the simulator's pty, in a poll loop on the real
// clock. Test-only: it stands for the communication host of the app.
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "link/link_core.h"
#include "recording.h"
#include "test_platform.h"
#include "transfer/transfer_jobs.h"

namespace korvato::test {

// A temporary folder, removed with everything in it.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// One korvato-sim process, stopped (SIGTERM) when this goes.
struct ForkedSim {
  pid_t pid = -1;
  uint16_t udpPort = 0;
  std::string fsRoot;
  std::string error;

  // `args` are the simulator's options; it is started from `binary` and
  // waited for until it reports ready.
  bool Start(const std::string& binary, const std::vector<std::string>& args);
  void Stop();
  ~ForkedSim() { Stop(); }
};

// The worker clock: real milliseconds plus a skip that lets time-out tests
// run without waiting.
struct SteadyClock : Clock {
  uint32_t skipMs = 0;
  uint32_t NowMs() override;
};

class SimLink : public Transport, public SerialControl {
 public:
  SimLink();
  ~SimLink() override;

  bool OpenUdp(uint16_t port);
  bool OpenPty(const std::string& path);
  void Close();

  // Steps the worker until `done` holds; false when `limitMs` of real time
  // passed first.
  bool Run(const std::function<bool()>& done, int limitMs);
  // Posts nothing: steps once (the worker takes a posted command) and then
  // until the worker is idle again.
  bool RunJob(int limitMs);
  void Post(uint32_t command, std::shared_ptr<const JobPayload> payload);

  void SendFrame(const uint8_t* data, size_t length) override;
  void BroadcastFrame(const uint8_t*, size_t) override {}
  void Reopen() override;

  // When set, an idle line for 100 ms moves the worker clock 1 s on, so
  // that time-outs pass quickly.
  bool fastTimeouts = false;
  // When non-zero, requests leave as a serial line at this rate would let
  // them: each frame is written when its last byte would have gone out.
  uint32_t baud = 0;
  // Runs instead of the plain close-and-reopen of the pty.
  std::function<void()> onReopen;

  uint64_t bytesSent = 0, bytesReceived = 0;
  // Each write and read on the interface as it happens (benchmarks); a
  // paced frame written in pieces counts once, when its last piece is.
  std::function<void(bool sent, size_t bytes)> onWire;
  // Wake-ups of the run loop that found nothing to read while no paced
  // request was on its way (those are the wire's).
  uint64_t idleWakes = 0;
  std::vector<uint8_t> sentFunctions;  // function code of each frame sent
  std::vector<Bytes> sentFrames;       // kept only while keepFrames is set
  bool keepFrames = false;

  SteadyClock clock;
  JobSink sink;
  Mailbox mailbox;
  WorkerSettings settings;
  DiskFiles files;
  GbkCodec codec;
  LinkCore core;
  TransferJobs jobs;

 private:
  using Time = std::chrono::steady_clock::time_point;
  struct Pending {
    Time due;
    Bytes data;
    size_t frameBytes;  // the whole frame's, on its last piece (0 on its head)
  };
  void StepSettled();
  void ReadAvailable();
  void FlushDue(Time now);
  void WriteAll(const Bytes& data);

  int fd_ = -1;
  bool udp_ = false;
  std::string ptyPath_;
  std::deque<Pending> tx_;
  Time txFree_{};
};

// Path of the simulator binary, or empty when it was not built.
std::string SimBinary();

Bytes ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const Bytes& data);

}  // namespace korvato::test
