// korvato-print-relay: the print port below 1024 for an ordinary user. It
// binds one UDP port (it holds cap_net_bind_service for that alone), drops
// every privilege at once, and hands each datagram with its sender to the
// program that started it, over the socket that program left at fd 3.
// No Qt, no libraries: the less runs with the capability, the better.
#include <arpa/inet.h>
#include <errno.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/ipv4.h"
#include "relay/relay_wire.h"

namespace {

constexpr int kParent = 3;

// All three capability sets emptied: what was granted for the bind is gone
// before the first datagram is read, and nothing can bring it back.
bool DropPrivileges() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capset, &header, data) != 0) return false;
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
}

bool Tell(const void* message, size_t size) {
  return send(kParent, message, size, MSG_NOSIGNAL) == ssize_t(size);
}

bool TellStatus(uint8_t kind, int32_t value) {
  uint8_t m[5] = {kind};
  const uint32_t v = htonl(uint32_t(value));
  std::memcpy(m + 1, &v, 4);
  return Tell(m, sizeof m);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korvato-print-relay IPV4-ADDRESS PORT (started by korvato-app and korvato-cli)\n");
    return 2;
  }
  sockaddr_in at{};
  at.sin_family = AF_INET;
  char* end = nullptr;
  const long port = std::strtol(argv[2], &end, 10);
  const auto ip = korvato::ParseIpv4Value(argv[1]);
  if (!ip || *end || port < 1 || port > 65535) {
    std::fprintf(stderr, "korvato-print-relay: not an IPv4 address and port: %s %s\n", argv[1], argv[2]);
    return 2;
  }
  at.sin_addr.s_addr = htonl(*ip);
  at.sin_port = htons(uint16_t(port));
  int type = 0;
  socklen_t typeSize = sizeof type;
  if (getsockopt(kParent, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_SEQPACKET) {
    std::fprintf(stderr, "korvato-print-relay: fd 3 is not the socket of the program that starts it\n");
    return 2;
  }
  const int udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int bound = udp < 0 ? -1 : bind(udp, reinterpret_cast<const sockaddr*>(&at), sizeof at);
  const int bindError = bound == 0 ? 0 : errno;
  if (!DropPrivileges()) {
    TellStatus(korvato::relay::kFailed, errno);
    return 1;
  }
  if (bound != 0) {
    TellStatus(korvato::relay::kFailed, bindError);
    return 1;
  }
  if (!TellStatus(korvato::relay::kReady, int32_t(port))) return 1;

  // One datagram at most 64 KiB, led by its sender.
  static uint8_t message[korvato::relay::kHeader + 65536];
  pollfd fds[2] = {{udp, POLLIN, 0}, {kParent, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    // The parent closed its end (or went away): the relay ends with it.
    if (fds[1].revents) return 0;
    if (!(fds[0].revents & POLLIN)) continue;
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t n = recvfrom(udp, message + korvato::relay::kHeader, 65536, 0, reinterpret_cast<sockaddr*>(&from),
                               &fromSize);
    if (n < 0) continue;
    message[0] = korvato::relay::kDatagram;
    std::memcpy(message + 1, &from.sin_addr.s_addr, 4);  // network order
    std::memcpy(message + 5, &from.sin_port, 2);
    if (!Tell(message, korvato::relay::kHeader + size_t(n)) && errno != ENOBUFS && errno != EAGAIN) return 0;
  }
}
