#include "server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/ipv4.h"
#include "link/crc.h"
#include "link/limits.h"

namespace korvato::sim {
namespace {

using std::chrono::milliseconds;
// A partial request older than this is noise on the line.
constexpr milliseconds kInterFrameSilence{100};
constexpr milliseconds kSplitGap{2};
// How long before a paced pty reply is due the simulator stops sleeping and
// spins: above the usual lateness of a wake-up on a busy machine.
constexpr std::chrono::microseconds kPtySpinLead{200};
// A long paced pty reply goes out in two writes, the second holding its last
// this much of wire time; replies shorter than kPtyTailCutFrom go whole.
constexpr std::chrono::microseconds kPtyTail{500};
constexpr std::chrono::microseconds kPtyTailCutFrom{4 * kPtyTail};
constexpr size_t kPrintDatagram = 1024;
// What a UDP datagram costs on Ethernet beyond its payload: preamble and
// gap, the Ethernet header and CRC, the IP and UDP headers.
constexpr size_t kEthernetOverhead = 20 + 18 + 20 + 8;

std::string Dotted(in_addr a) { return FormatIpv4(uint32_t(ntohl(a.s_addr))); }

std::string Peer(const sockaddr_in& a) { return Dotted(a.sin_addr) + ":" + std::to_string(ntohs(a.sin_port)); }

bool WholeRequest(const uint8_t* d, size_t n) { return n >= 4 && RequestLength(d, n) == int(n) && CheckFrame(d, n); }

}  // namespace

// Prints leave from the instrument's own address, so a listener can tell
// which instrument printed.
class Server::UnitSink : public PrintSink {
 public:
  UnitSink(Server& server, size_t unit) : server_(server), unit_(unit) {}
  void PrintDatagram(in_addr to, const std::string& bytes) override { server_.PrintDatagram(unit_, to, bytes); }
  void PrintSerial(const std::string& bytes) override { server_.PrintSerial(bytes); }
  void Log(const std::string& line) override {
    server_.Log(unit_ == 0 ? line : "[" + std::to_string(unit_ + 1) + "] " + line);
  }

 private:
  Server& server_;
  size_t unit_;
};

struct Server::Unit {
  in_addr address{};
  std::unique_ptr<UdpPort> udp;
  std::unique_ptr<Faults> faults;
  std::unique_ptr<UnitSink> sink;
  Instrument* instrument = nullptr;
  int printFd = -1;
};

Server::Server(const Options& options) : options_(options) {}

Server::~Server() {
  if (wireLog_) std::fclose(wireLog_);
  for (Unit& u : units_)
    if (u.printFd >= 0) ::close(u.printFd);
}

std::string Server::UdpHost(int index) const { return Dotted(units_[size_t(index)].address); }

uint16_t Server::udpPort() const { return units_.empty() || !units_[0].udp ? 0 : units_[0].udp->port(); }

PrintSink& Server::SinkOf(int index) { return *units_[size_t(index)].sink; }

size_t Server::PtyWire() const { return units_.size(); }

bool Server::Open(std::string& error) {
  in_addr base{};
  base.s_addr = htonl(ParseIpv4Value(options_.udpHost).value_or(INADDR_LOOPBACK));
  units_.resize(size_t(options_.instruments));
  uint16_t port = options_.udpPort;
  for (size_t i = 0; i < units_.size(); ++i) {
    Unit& u = units_[i];
    u.address.s_addr = htonl(ntohl(base.s_addr) + uint32_t(i));
    FaultSettings faults = options_.faults;
    u.faults = std::make_unique<Faults>(faults, options_.seed + i);
    u.sink = std::make_unique<UnitSink>(*this, i);
    u.printFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (!options_.udp) continue;
    // The first port chosen (perhaps by the system) is every instrument's.
    u.udp = std::make_unique<UdpPort>();
    if (!u.udp->Open(Dotted(u.address), port, error)) return false;
    port = u.udp->port();
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr = u.address;
    if (u.printFd >= 0) ::bind(u.printFd, reinterpret_cast<sockaddr*>(&from), sizeof from);
  }
  wires_.resize(units_.size() + 1);
  if (!options_.ptyPath.empty()) {
    pty_ = std::make_unique<PtyPort>();
    if (!pty_->Open(options_.ptyPath, error)) return false;
  }
  if (!options_.wireLog.empty() && !(wireLog_ = std::fopen(options_.wireLog.c_str(), "w"))) {
    error = "cannot write the wire log " + options_.wireLog;
    return false;
  }
  if (!options_.controlPath.empty()) {
    control_ = std::make_unique<ControlSocket>();
    if (!control_->Open(options_.controlPath, error)) return false;
  }
  return true;
}

void Server::Attach(int index, Instrument& instrument) { units_[size_t(index)].instrument = &instrument; }

void Server::Run(int signalFd) {
  // A paced reply leaves at its due time, not up to the default timer slack
  // (50 us) later: the wire's pace, not the simulator's.
  if (options_.baud || options_.ethernetRate) ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  std::vector<pollfd> fds;
  for (;;) {
    fds.clear();
    fds.push_back({signalFd, POLLIN, 0});
    for (const Unit& u : units_)
      if (u.udp) fds.push_back({u.udp->fd(), POLLIN, 0});
    const size_t ptyAt = pty_ ? fds.size() : 0;
    if (pty_) fds.push_back({pty_->fd(), POLLIN, 0});
    const size_t ctlAt = control_ ? fds.size() : 0;
    if (control_) fds.push_back({control_->fd(), POLLIN, 0});

    Time now = std::chrono::steady_clock::now();
    Time wake = NextWake(now);
    timespec ts{}, *timeout = nullptr;
    if (wake != Time::max()) {
      auto ns = std::max<std::chrono::nanoseconds>(wake - now, std::chrono::nanoseconds(0)).count();
      ts.tv_sec = ns / 1000000000;
      ts.tv_nsec = ns % 1000000000;
      timeout = &ts;
    }
    if (::ppoll(fds.data(), nfds_t(fds.size()), timeout, nullptr) < 0 && errno != EINTR) return;
    if ((fds[0].revents & POLLIN) && OnSignal(signalFd)) return;
    for (size_t i = 0, at = 1; i < units_.size(); ++i)
      if (units_[i].udp && (fds[at++].revents & POLLIN)) OnUdp(i);
    if (pty_ && (fds[ptyAt].revents & POLLIN)) OnPty();
    if (control_ && (fds[ctlAt].revents & POLLIN)) OnControl();
    now = std::chrono::steady_clock::now();
    if (cutter_.Pending() && now - lastPtyByte_ >= kInterFrameSilence) ResyncPty();
    now = SpinToPtyDue(now);
    Flush(now);
  }
}

bool Server::PtyDueWithin(Time now, std::chrono::nanoseconds lead) const {
  const auto& q = wires_[PtyWire()].queue;
  return !q.empty() && q.front().due - now <= lead;
}

// Busy-waits until the pty's next paced write is due, when it is due within
// the spin's lead: its last byte leaves when the wire has it out. Only the
// pty's pacing spins: at most one serial line, while the UDP instruments
// can be many.
Server::Time Server::SpinToPtyDue(Time now) {
  if (!PtyDueWithin(now, kPtySpinLead)) return now;
  const Time due = wires_[PtyWire()].queue.front().due;
  while (now < due) now = std::chrono::steady_clock::now();
  return now;
}

Server::Time Server::NextWake(Time now) const {
  Time wake = Time::max();
  for (const Wire& w : wires_)
    if (!w.queue.empty()) wake = std::min(wake, w.queue.front().due);
  // A paced pty reply: a little before it is due, and SpinToPtyDue spins
  // the rest, as a wake-up comes tens of microseconds late.
  if (const auto& q = wires_[PtyWire()].queue; !q.empty()) wake = std::min(wake, q.front().due - kPtySpinLead);
  if (cutter_.Pending()) wake = std::min(wake, lastPtyByte_ + kInterFrameSilence);
  return wake;
}

bool Server::OnSignal(int signalFd) {
  signalfd_siginfo info{};
  if (::read(signalFd, &info, sizeof info) != ssize_t(sizeof info)) return false;
  if (info.ssi_signo == SIGUSR1 || info.ssi_signo == SIGUSR2) {
    Control(info.ssi_signo == SIGUSR1 ? "silent on" : "silent off");
    Log(info.ssi_signo == SIGUSR1 ? "control: silent" : "control: answering");
    return false;
  }
  return true;
}

// "@N command" applies to instrument N alone (from 1), a bare command to all.
std::string Server::Control(const std::string& command) {
  if (command.rfind('@', 0) == 0) {
    const size_t space = command.find(' ');
    uint64_t n = 0;
    if (space == std::string::npos || !ParseUnsigned(command.substr(1, space - 1), units_.size(), n) || n == 0)
      return "error: no instrument " + command.substr(0, space);
    return units_[n - 1].faults->Apply(command.substr(space + 1));
  }
  std::string answer;
  for (Unit& u : units_) answer = u.faults->Apply(command);
  return answer;
}

void Server::OnControl() {
  std::string command;
  while (control_->Receive(command)) {
    const std::string answer = Control(command);
    Log("control: " + command + " -> " + answer);
    control_->Reply(answer);
  }
}

void Server::OnUdp(size_t unit) {
  Bytes d;
  Origin origin;
  while (units_[unit].udp->Receive(d, origin.peer)) {
    // One datagram is one request, plain or behind a MAC prefix.
    if (WholeRequest(d.data(), d.size())) {
      Serve(unit, d, origin, nullptr);
    } else if (d.size() > kMacPrefix && WholeRequest(d.data() + kMacPrefix, d.size() - kMacPrefix)) {
      MacPrefix prefix;
      std::copy(d.begin(), d.begin() + kMacPrefix, prefix.begin());
      Serve(unit, Bytes(d.begin() + kMacPrefix, d.end()), origin, &prefix);
    } else {
      Log("udp " + Peer(origin.peer) + ": ignored " + std::to_string(d.size()) + " bytes");
    }
  }
}

void Server::OnPty() {
  uint8_t buf[4096];
  size_t n;
  while ((n = pty_->Read(buf, sizeof buf)) > 0) {
    cutter_.Feed(buf, n);
    lastPtyByte_ = std::chrono::steady_clock::now();
    LogWire('r', lastPtyByte_, n);
    Origin origin;
    origin.viaPty = true;
    while (auto req = cutter_.Next()) Serve(0, *req, origin, nullptr);
  }
}

void Server::ResyncPty() {
  // A false start (say 01 15 in noise, which promises 524 bytes) must not hide
  // the requests behind it.
  Origin origin;
  origin.viaPty = true;
  while (cutter_.Pending()) {
    cutter_.SkipByte();
    while (auto req = cutter_.Next()) Serve(0, *req, origin, nullptr);
  }
}

void Server::Serve(size_t unit, const Bytes& frame, const Origin& origin, const MacPrefix* prefix) {
  const Time asked = std::chrono::steady_clock::now();
  const FaultDecision d = units_[unit].faults->Next();
  Outcome out;
  if (prefix) {
    // A search reaches every instrument of the run; each answers behind its MAC.
    out.summary = "broadcast fn=";
    char fn[8];
    std::snprintf(fn, sizeof fn, "0x%02X", frame[1]);
    out.summary += fn;
    for (Unit& u : units_)
      if (auto r = u.instrument->HandleBroadcast(*prefix, frame, origin)) out.replies.push_back(std::move(*r));
  } else {
    out = units_[unit].instrument->Handle(frame, origin);
  }
  if (options_.verbose) {
    size_t bytes = 0;
    for (const Bytes& r : out.replies) bytes += r.size();
    // Appended piece by piece: GCC 12 warns falsely on "literal" + temporary.
    std::string line("#");
    line += std::to_string(d.request);
    if (unit > 0) {
      line += " @";
      line += std::to_string(unit + 1);
    }
    line += origin.viaPty ? " pty" : " udp ";
    if (!origin.viaPty) line += Peer(origin.peer);
    line += ' ';
    line += out.summary;
    line += " -> ";
    line += std::to_string(out.replies.size());
    line += " replies, ";
    line += std::to_string(bytes);
    line += " bytes";
    if (d.drop) line += " [dropped]";
    if (d.corrupt) line += " [corrupted]";
    if (d.split) line += " [split]";
    if (d.merge) line += " [merge]";
    if (d.delayMs) line += " [delay " + std::to_string(d.delayMs) + " ms]";
    Log(line);
  }
  Deliver(unit, std::move(out), origin, d, frame.size() + (prefix ? kMacPrefix : 0), asked);
}

std::chrono::nanoseconds Server::WireTime(bool udp, size_t bytes) const {
  if (udp && options_.ethernetRate)
    return std::chrono::nanoseconds(uint64_t(bytes + kEthernetOverhead) * 8 * 1000000000ull / options_.ethernetRate);
  if (options_.baud == 0) return std::chrono::nanoseconds(0);
  return std::chrono::nanoseconds(uint64_t(bytes) * 10 * 1000000000ull / options_.baud);
}

void Server::Deliver(size_t unit, Outcome out, const Origin& origin, const FaultDecision& d, size_t requestBytes,
                     Time asked) {
  const bool udp = !origin.viaPty;
  const size_t w = udp ? unit : PtyWire();
  Wire& wire = wires_[w];
  const Time now = std::chrono::steady_clock::now();
  // The reply starts on the wire when its request was complete (or when the
  // wire is free): the time the simulator took to build it is not the wire's.
  // On Ethernet the request itself takes its time on the instrument's wire.
  Time at = std::max(asked, wire.free);
  if (udp && options_.ethernetRate) at += WireTime(true, requestBytes);
  if (d.drop || out.replies.empty()) {
    if (udp && options_.ethernetRate) wire.free = at;
    if (out.after) out.after();
    return;
  }
  std::vector<Bytes> replies = std::move(out.replies);
  const bool several = replies.size() > 1;
  if (several && d.merge) {
    // Several instruments' records back to back in one datagram.
    Bytes all;
    for (const Bytes& r : replies) all.insert(all.end(), r.begin(), r.end());
    replies.assign(1, std::move(all));
  }
  if (d.corrupt)
    for (Bytes& r : replies) units_[unit].faults->Corrupt(r);
  if (d.merge && !several) {
    Held& h = wire.held;
    if (!h.has) {
      h.data = std::move(replies[0]);
      h.has = true;
      if (out.after) out.after();
      return;
    }
    replies[0].insert(replies[0].begin(), h.data.begin(), h.data.end());
    h.has = false;
  }
  if (d.delayMs) at = std::max(at, now + milliseconds(d.delayMs));
  for (size_t i = 0; i < replies.size(); ++i) {
    std::vector<size_t> cuts = d.split ? units_[unit].faults->SplitPoints(replies[i].size()) : std::vector<size_t>{};
    if (!udp && !d.split) cuts = TailCut(replies[i].size());
    cuts.push_back(replies[i].size());
    size_t from = 0;
    for (size_t c : cuts) {
      Pending p;
      p.to = origin.peer;
      p.data.assign(replies[i].begin() + long(from), replies[i].begin() + long(c));
      at += WireTime(udp, p.data.size());
      p.due = at;
      p.asked = asked;
      if (d.split) at += kSplitGap;
      from = c;
      wire.queue.push_back(std::move(p));
    }
  }
  wire.queue.back().after = std::move(out.after);
  wire.free = at;
  Flush(now);
}

// A line hands the computer a reply's bytes as they come: on the pty a long
// reply's head is written once its last byte would be out, and only its tail
// when the whole reply would be, so the computer has taken the head by the
// reply's end instead of getting everything a pty delivery after it.
std::vector<size_t> Server::TailCut(size_t bytes) const {
  if (!options_.baud || WireTime(false, bytes) < kPtyTailCutFrom) return {};
  const auto byte = WireTime(false, 1);
  const size_t tail = std::max<size_t>(1, size_t((kPtyTail + byte - std::chrono::nanoseconds(1)) / byte));
  return {bytes - tail};
}

void Server::Flush(Time now) {
  for (size_t w = 0; w < wires_.size(); ++w) {
    auto& q = wires_[w].queue;
    while (!q.empty() && q.front().due <= now) {
      Pending p = std::move(q.front());
      q.pop_front();
      SendNow(w, p);
      if (p.after) p.after();
    }
  }
}

void Server::SendNow(size_t wire, const Pending& p) {
  if (wire == PtyWire()) {
    // Stamped as it is handed to the pty: how late the simulator was, not
    // how long the pty took to take it.
    const Time at = std::chrono::steady_clock::now();
    pty_->Write(p.data.data(), p.data.size());
    LogWire('w', at, p.data.size(), &p);
  } else {
    units_[wire].udp->Send(p.data.data(), p.data.size(), p.to);
  }
}

void Server::LogWire(char what, Time at, size_t bytes, const Pending* p) {
  if (!wireLog_) return;
  const auto ns = [](Time t) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
  };
  if (p)
    std::fprintf(wireLog_, "%c %lld %zu %lld %lld\n", what, ns(at), bytes, ns(p->due), ns(p->asked));
  else
    std::fprintf(wireLog_, "%c %lld %zu\n", what, ns(at), bytes);
}

void Server::PrintDatagram(size_t unit, in_addr to, const std::string& bytes) {
  const int fd = units_[unit].printFd;
  if (fd < 0) return;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr = to;
  a.sin_port = htons(options_.printPort);
  for (size_t at = 0; at < bytes.size(); at += kPrintDatagram)
    ::sendto(fd, bytes.data() + at, std::min(kPrintDatagram, bytes.size() - at), 0, reinterpret_cast<sockaddr*>(&a),
             sizeof a);
}

void Server::PrintSerial(const std::string& bytes) {
  if (pty_) pty_->Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void Server::Log(const std::string& line) {
  if (!options_.verbose) return;
  std::lock_guard lock(logMu_);
  std::fprintf(stderr, "korvato-sim: %s\n", line.c_str());
}

}  // namespace korvato::sim
