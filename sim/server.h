#pragma once
// The poll loop: takes requests from UDP and the pty, hands them to the
// instrument and sends the replies through fault injection and wire pacing.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "faults.h"
#include "instrument.h"
#include "options.h"
#include "request_cutter.h"
#include "transports.h"

namespace korvato::sim {

class Server : public PrintSink {
 public:
  using Time = std::chrono::steady_clock::time_point;

  Server(const Options& options, Faults& faults) : options_(options), faults_(faults) {}
  ~Server() override;
  bool Open(std::string& error);
  void Attach(Instrument& instrument) { instrument_ = &instrument; }
  // Runs until SIGINT or SIGTERM arrives on `signalFd`.
  void Run(int signalFd);

  uint16_t udpPort() const { return udp_ ? udp_->port() : 0; }
  const PtyPort* pty() const { return pty_.get(); }

  // PrintSink
  void PrintDatagram(in_addr to, const std::string& bytes) override;
  void PrintSerial(const std::string& bytes) override;
  void Log(const std::string& line) override;

 private:
  struct Pending {
    sockaddr_in to{};
    Bytes data;
    Time due;
    std::function<void()> after;
  };
  struct Held {
    bool has = false;
    Bytes data;
  };
  enum Path { kUdpPath = 0, kPtyPath = 1 };

  void OnUdp();
  void OnPty();
  void ResyncPty();
  bool OnSignal(int signalFd);
  void OnControl();
  void Serve(const Bytes& frame, const Origin& origin, const MacPrefix* prefix);
  void Deliver(Outcome outcome, const Origin& origin, const FaultDecision& d);
  void Flush(Time now);
  Time NextWake(Time now) const;
  std::chrono::nanoseconds WireTime(size_t bytes) const;
  void SendNow(Path path, const Pending& p);

  const Options& options_;
  Faults& faults_;
  Instrument* instrument_ = nullptr;
  std::unique_ptr<UdpPort> udp_;
  std::unique_ptr<PtyPort> pty_;
  std::unique_ptr<ControlSocket> control_;
  int printFd_ = -1;
  RequestCutter cutter_;
  Time lastPtyByte_{};
  std::deque<Pending> queue_[2];
  Held held_[2];
  Time wireFree_[2]{};
  std::mutex logMu_;
};

}  // namespace korvato::sim
