#pragma once
// The poll loop: takes requests from the instruments' UDP sockets and the
// pty, hands them to the instrument addressed and sends the replies through
// that instrument's fault injection and wire pacing.
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "faults.h"
#include "instrument.h"
#include "options.h"
#include "request_cutter.h"
#include "transports.h"

namespace korvato::sim {

class Server {
 public:
  using Time = std::chrono::steady_clock::time_point;

  explicit Server(const Options& options);
  ~Server();
  // Opens every endpoint: one UDP socket an instrument, at the first
  // address and the ones counting up from it, all on the same port.
  bool Open(std::string& error);
  // Instrument `index` answers on its socket (and the first on the pty).
  void Attach(int index, Instrument& instrument);
  // Runs until SIGINT or SIGTERM arrives on `signalFd`.
  void Run(int signalFd);

  uint16_t udpPort() const;
  // "127.0.0.2" for the second instrument.
  std::string UdpHost(int index) const;
  const PtyPort* pty() const { return pty_.get(); }

  // Where instrument `index` prints and logs.
  PrintSink& SinkOf(int index);
  void Log(const std::string& line);

 private:
  struct Pending {
    sockaddr_in to{};
    Bytes data;
    Time due;
    Time asked;  // when the request it answers was complete
    std::function<void()> after;
  };
  struct Held {
    bool has = false;
    Bytes data;
  };
  // One reply path: a UDP socket's, or the pty's.
  struct Wire {
    std::deque<Pending> queue;
    Held held;
    Time free{};
  };
  struct Unit;
  class UnitSink;

  void OnUdp(size_t unit);
  void OnPty();
  void ResyncPty();
  bool OnSignal(int signalFd);
  void OnControl();
  std::string Control(const std::string& command);
  void Serve(size_t unit, const Bytes& frame, const Origin& origin, const MacPrefix* prefix);
  void Deliver(size_t unit, Outcome outcome, const Origin& origin, const FaultDecision& d, size_t requestBytes,
               Time asked);
  void Flush(Time now);
  Time NextWake(Time now) const;
  bool PtyDueWithin(Time now, std::chrono::nanoseconds lead) const;
  Time SpinToPtyDue(Time now);
  std::chrono::nanoseconds WireTime(bool udp, size_t bytes) const;
  std::vector<size_t> TailCut(size_t bytes) const;
  void SendNow(size_t wire, const Pending& p);
  void PrintDatagram(size_t unit, in_addr to, const std::string& bytes);
  void PrintSerial(const std::string& bytes);
  size_t PtyWire() const;
  void LogWire(char what, Time at, size_t bytes, const Pending* p = nullptr);

  const Options& options_;
  std::vector<Unit> units_;
  std::unique_ptr<PtyPort> pty_;
  std::unique_ptr<ControlSocket> control_;
  RequestCutter cutter_;
  Time lastPtyByte_{};
  std::vector<Wire> wires_;  // one a unit, then the pty's
  std::mutex logMu_;
  std::FILE* wireLog_ = nullptr;
};

}  // namespace korvato::sim
