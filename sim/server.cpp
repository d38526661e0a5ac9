#include "server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "link/crc.h"
#include "link/limits.h"

namespace korvato::sim {
namespace {

using std::chrono::milliseconds;
// A partial request older than this is noise on the line.
constexpr milliseconds kInterFrameSilence{100};
constexpr milliseconds kSplitGap{2};
constexpr size_t kPrintDatagram = 1024;

std::string Peer(const sockaddr_in& a) {
  char ip[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
  return std::string(ip) + ":" + std::to_string(ntohs(a.sin_port));
}

bool WholeRequest(const uint8_t* d, size_t n) { return n >= 4 && RequestLength(d, n) == int(n) && CheckFrame(d, n); }

}  // namespace

Server::~Server() {
  if (printFd_ >= 0) ::close(printFd_);
}

bool Server::Open(std::string& error) {
  if (options_.udp) {
    udp_ = std::make_unique<UdpPort>();
    if (!udp_->Open(options_.udpHost, options_.udpPort, error)) return false;
  }
  if (!options_.ptyPath.empty()) {
    pty_ = std::make_unique<PtyPort>();
    if (!pty_->Open(options_.ptyPath, error)) return false;
  }
  if (!options_.controlPath.empty()) {
    control_ = std::make_unique<ControlSocket>();
    if (!control_->Open(options_.controlPath, error)) return false;
  }
  printFd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  return true;
}

void Server::Run(int signalFd) {
  for (;;) {
    pollfd fds[4];
    int n = 0;
    fds[n++] = {signalFd, POLLIN, 0};
    const int udpAt = udp_ ? n++ : -1;
    if (udp_) fds[udpAt] = {udp_->fd(), POLLIN, 0};
    const int ptyAt = pty_ ? n++ : -1;
    if (pty_) fds[ptyAt] = {pty_->fd(), POLLIN, 0};
    const int ctlAt = control_ ? n++ : -1;
    if (control_) fds[ctlAt] = {control_->fd(), POLLIN, 0};

    Time now = std::chrono::steady_clock::now();
    Time wake = NextWake(now);
    timespec ts{}, *timeout = nullptr;
    if (wake != Time::max()) {
      auto ns = std::max<std::chrono::nanoseconds>(wake - now, std::chrono::nanoseconds(0)).count();
      ts.tv_sec = ns / 1000000000;
      ts.tv_nsec = ns % 1000000000;
      timeout = &ts;
    }
    if (::ppoll(fds, nfds_t(n), timeout, nullptr) < 0 && errno != EINTR) return;
    if ((fds[0].revents & POLLIN) && OnSignal(signalFd)) return;
    if (udpAt >= 0 && (fds[udpAt].revents & POLLIN)) OnUdp();
    if (ptyAt >= 0 && (fds[ptyAt].revents & POLLIN)) OnPty();
    if (ctlAt >= 0 && (fds[ctlAt].revents & POLLIN)) OnControl();
    now = std::chrono::steady_clock::now();
    if (cutter_.Pending() && now - lastPtyByte_ >= kInterFrameSilence) ResyncPty();
    Flush(now);
  }
}

Server::Time Server::NextWake(Time now) const {
  Time wake = Time::max();
  for (const auto& q : queue_)
    if (!q.empty()) wake = std::min(wake, q.front().due);
  if (cutter_.Pending()) wake = std::min(wake, lastPtyByte_ + kInterFrameSilence);
  return wake;
}

bool Server::OnSignal(int signalFd) {
  signalfd_siginfo info{};
  if (::read(signalFd, &info, sizeof info) != ssize_t(sizeof info)) return false;
  if (info.ssi_signo == SIGUSR1 || info.ssi_signo == SIGUSR2) {
    faults_.Apply(info.ssi_signo == SIGUSR1 ? "silent on" : "silent off");
    Log(info.ssi_signo == SIGUSR1 ? "control: silent" : "control: answering");
    return false;
  }
  return true;
}

void Server::OnControl() {
  std::string command;
  while (control_->Receive(command)) {
    const std::string answer = faults_.Apply(command);
    Log("control: " + command + " -> " + answer);
    control_->Reply(answer);
  }
}

void Server::OnUdp() {
  Bytes d;
  Origin origin;
  while (udp_->Receive(d, origin.peer)) {
    // One datagram is one request, plain or behind a MAC prefix.
    if (WholeRequest(d.data(), d.size())) {
      Serve(d, origin, nullptr);
    } else if (d.size() > kMacPrefix && WholeRequest(d.data() + kMacPrefix, d.size() - kMacPrefix)) {
      MacPrefix prefix;
      std::copy(d.begin(), d.begin() + kMacPrefix, prefix.begin());
      Serve(Bytes(d.begin() + kMacPrefix, d.end()), origin, &prefix);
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
    Origin origin;
    origin.viaPty = true;
    while (auto req = cutter_.Next()) Serve(*req, origin, nullptr);
  }
}

void Server::ResyncPty() {
  // A false start (say 01 15 in noise, which promises 524 bytes) must not hide
  // the requests behind it.
  Origin origin;
  origin.viaPty = true;
  while (cutter_.Pending()) {
    cutter_.SkipByte();
    while (auto req = cutter_.Next()) Serve(*req, origin, nullptr);
  }
}

void Server::Serve(const Bytes& frame, const Origin& origin, const MacPrefix* prefix) {
  const FaultDecision d = faults_.Next();
  Outcome out = prefix ? instrument_->HandleBroadcast(*prefix, frame, origin) : instrument_->Handle(frame, origin);
  if (options_.verbose) {
    size_t bytes = 0;
    for (const Bytes& r : out.replies) bytes += r.size();
    // Appended piece by piece: GCC 12 warns falsely on "literal" + temporary.
    std::string line("#");
    line += std::to_string(d.request);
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
  Deliver(std::move(out), origin, d);
}

std::chrono::nanoseconds Server::WireTime(size_t bytes) const {
  if (options_.baud == 0) return std::chrono::nanoseconds(0);
  return std::chrono::nanoseconds(uint64_t(bytes) * 10 * 1000000000ull / options_.baud);
}

void Server::Deliver(Outcome out, const Origin& origin, const FaultDecision& d) {
  if (d.drop || out.replies.empty()) {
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
    for (Bytes& r : replies) faults_.Corrupt(r);
  const Path path = origin.viaPty ? kPtyPath : kUdpPath;
  if (d.merge && !several) {
    Held& h = held_[path];
    if (!h.has) {
      h.data = std::move(replies[0]);
      h.has = true;
      if (out.after) out.after();
      return;
    }
    replies[0].insert(replies[0].begin(), h.data.begin(), h.data.end());
    h.has = false;
  }
  const Time now = std::chrono::steady_clock::now();
  Time at = std::max(now + milliseconds(d.delayMs), wireFree_[path]);
  for (size_t i = 0; i < replies.size(); ++i) {
    std::vector<size_t> cuts = d.split ? faults_.SplitPoints(replies[i].size()) : std::vector<size_t>{};
    cuts.push_back(replies[i].size());
    size_t from = 0;
    for (size_t c : cuts) {
      Pending p;
      p.to = origin.peer;
      p.data.assign(replies[i].begin() + long(from), replies[i].begin() + long(c));
      at += WireTime(p.data.size());
      p.due = at;
      if (d.split) at += kSplitGap;
      from = c;
      queue_[path].push_back(std::move(p));
    }
  }
  queue_[path].back().after = std::move(out.after);
  wireFree_[path] = at;
  Flush(now);
}

void Server::Flush(Time now) {
  for (int path = 0; path < 2; ++path) {
    auto& q = queue_[path];
    while (!q.empty() && q.front().due <= now) {
      Pending p = std::move(q.front());
      q.pop_front();
      SendNow(Path(path), p);
      if (p.after) p.after();
    }
  }
}

void Server::SendNow(Path path, const Pending& p) {
  if (path == kPtyPath)
    pty_->Write(p.data.data(), p.data.size());
  else
    udp_->Send(p.data.data(), p.data.size(), p.to);
}

void Server::PrintDatagram(in_addr to, const std::string& bytes) {
  if (printFd_ < 0) return;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr = to;
  a.sin_port = htons(options_.printPort);
  for (size_t at = 0; at < bytes.size(); at += kPrintDatagram)
    ::sendto(printFd_, bytes.data() + at, std::min(kPrintDatagram, bytes.size() - at), 0,
             reinterpret_cast<sockaddr*>(&a), sizeof a);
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
