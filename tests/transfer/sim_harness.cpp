#include "sim_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace korvato::test {
namespace {

using Clock_ = std::chrono::steady_clock;
constexpr auto kIdleSkipAfter = std::chrono::milliseconds(100);
constexpr uint32_t kIdleSkipMs = 1000;
// Paced requests as the simulator paces its replies: a long one is written
// as its head and then its last 500 us, and the run loop spins the last
// 200 us before a write is due instead of waking a wake-up late.
constexpr auto kTail = std::chrono::microseconds(500);
constexpr auto kSpinLead = std::chrono::microseconds(200);

}  // namespace

std::string SimBinary() {
#ifdef KORVATO_SIM_PATH
  return KORVATO_SIM_PATH;
#else
  return {};
#endif
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "korvato-transfer-XXXXXX").string();
  if (mkdtemp(tmpl.data())) path = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

Bytes ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const Bytes& data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

bool ForkedSim::Start(const std::string& binary, const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return false;
  pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    return false;
  }
  // Its report lines, up to "ready".
  std::string text;
  const auto until = Clock_::now() + std::chrono::seconds(10);
  bool ready = false;
  while (!ready && Clock_::now() < until) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, size_t(n));
    ready = text.find("korvato-sim: ready") != std::string::npos;
  }
  close(out[0]);
  if (!ready) {
    error = "simulator did not start: " + text;
    Stop();
    return false;
  }
  if (auto at = text.find("korvato-sim: udp "); at != std::string::npos) {
    const auto colon = text.find(':', at + 17);
    udpPort = uint16_t(std::atoi(text.c_str() + colon + 1));
  }
  if (auto at = text.find("korvato-sim: fs "); at != std::string::npos)
    fsRoot = text.substr(at + 16, text.find('\n', at) - at - 16);
  return true;
}

void ForkedSim::Stop() {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}

uint32_t SteadyClock::NowMs() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock_::now().time_since_epoch()).count();
  return uint32_t(ms) + skipMs;
}

SimLink::SimLink() : core(*this, clock, sink, mailbox, settings), jobs(files, *this, codec) {
  jobs.Attach(core.worker);
}

SimLink::~SimLink() { Close(); }

bool SimLink::OpenUdp(uint16_t port) {
  Close();
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = 1 << 20;
  setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  udp_ = true;
  return connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

bool SimLink::OpenPty(const std::string& path) {
  Close();
  ptyPath_ = path;
  fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return false;
  termios t{};
  if (tcgetattr(fd_, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
  }
  udp_ = false;
  return true;
}

void SimLink::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  tx_.clear();
}

// Sending on a closed port sends nothing, as on the real serial port.
void SimLink::SendFrame(const uint8_t* data, size_t length) {
  bytesSent += length;
  sentFunctions.push_back(length > 1 ? data[1] : 0);
  if (keepFrames) sentFrames.emplace_back(data, data + length);
  if (fd_ < 0) return;
  if (baud == 0) {
    if (onWire) onWire(true, length);
    WriteAll(Bytes(data, data + length));
    return;
  }
  const auto wireOf = [this](size_t bytes) {
    return std::chrono::nanoseconds(uint64_t(bytes) * 10 * 1000000000ull / baud);
  };
  const Time start = std::max(txFree_, Clock_::now());
  txFree_ = start + wireOf(length);
  size_t head = 0;
  if (wireOf(length) >= 4 * kTail) {
    head = length - std::max<size_t>(1, size_t(kTail / wireOf(1)));
    tx_.push_back({start + wireOf(head), Bytes(data, data + head), 0});
  }
  tx_.push_back({txFree_, Bytes(data + head, data + length), length});
}

void SimLink::WriteAll(const Bytes& data) {
  if (udp_) {
    send(fd_, data.data(), data.size(), 0);
    return;
  }
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd_, data.data() + done, data.size() - done);
    if (n > 0) {
      done += size_t(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 10);
    } else {
      return;
    }
  }
}

void SimLink::FlushDue(Time now) {
  if (!tx_.empty() && tx_.front().due - now <= kSpinLead)
    while (now < tx_.front().due) now = Clock_::now();
  while (!tx_.empty() && tx_.front().due <= now) {
    WriteAll(tx_.front().data);
    if (onWire && tx_.front().frameBytes) onWire(true, tx_.front().frameBytes);
    tx_.pop_front();
  }
}

void SimLink::Reopen() {
  if (onReopen) {
    onReopen();
    return;
  }
  if (!ptyPath_.empty()) OpenPty(ptyPath_);
}

void SimLink::Post(uint32_t command, std::shared_ptr<const JobPayload> payload) {
  MailboxCommand c;
  c.command = command;
  c.payload = std::move(payload);
  mailbox.Post(c);
}

// Steps until a step changes nothing: a reply seen, the next request sent.
void SimLink::StepSettled() {
  for (int i = 0; i < 64; ++i) {
    const uint32_t state = core.worker.state();
    const size_t sent = sentFunctions.size();
    core.worker.WorkerStateStep();
    if (core.worker.state() == state && sentFunctions.size() == sent) break;
  }
}

void SimLink::ReadAvailable() {
  uint8_t buf[kReceiveArray];
  for (;;) {
    const ssize_t n = udp_ ? recv(fd_, buf, sizeof buf, 0) : read(fd_, buf, kSerialReadChunk);
    if (n <= 0) return;
    if (onWire) onWire(false, size_t(n));
    bytesReceived += size_t(n);
    core.receive.OnReceived(buf, size_t(n));
  }
}

bool SimLink::Run(const std::function<bool()>& done, int limitMs) {
  // Paced requests leave when their last byte would, not a timer slack later.
  if (baud) prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  const auto start = Clock_::now();
  auto lastActivity = start;
  for (;;) {
    StepSettled();
    if (done()) return true;
    auto now = Clock_::now();
    if (now - start > std::chrono::milliseconds(limitMs)) return false;
    FlushDue(now);
    // Wait for bytes; while a paced request is on its way at most until it
    // is due or 1 ms (short sleeps wake closer to their time), else until
    // the worker's time-out passes or (for the idle skip and `done`) 100 ms.
    std::chrono::nanoseconds wait = kIdleSkipAfter;
    if (const auto wake = core.worker.WakeInMs())
      wait = std::min(wait, std::chrono::nanoseconds(std::chrono::milliseconds(*wake)));
    if (!tx_.empty())
      wait = std::min<std::chrono::nanoseconds>(
          std::chrono::milliseconds(1), std::max(std::chrono::nanoseconds(0), tx_.front().due - kSpinLead - now));
    timespec ts{0, long(wait.count())};
    pollfd p{fd_, POLLIN, 0};
    const int r = fd_ >= 0 ? ppoll(&p, 1, &ts, nullptr) : (nanosleep(&ts, nullptr), 0);
    now = Clock_::now();
    const size_t queued = tx_.size();
    FlushDue(now);
    if (r <= 0 && queued == 0) ++idleWakes;
    if (r > 0 && (p.revents & POLLIN)) {
      ReadAvailable();
      lastActivity = now;
    } else if (fastTimeouts && now - lastActivity > kIdleSkipAfter) {
      clock.skipMs += kIdleSkipMs;
      lastActivity = now;
    }
  }
}

bool SimLink::RunJob(int limitMs) {
  core.worker.WorkerStateStep();
  return Run([this] { return core.worker.state() == kIdle; }, limitMs);
}

}  // namespace korvato::test
