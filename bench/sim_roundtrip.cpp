// Median round trip of a 24-register read (0x0008) served by korvato-sim,
// with libmodbus as the requester, over the pty and over UDP loopback.
//   sim_roundtrip pty PATH [N] | udp PORT [N] | udp-raw PORT [N]
// libmodbus has no UDP transport, so for "udp" its RTU context talks over a
// socket pair to a relay thread that puts each request into one datagram and
// each reply datagram back on the stream; "udp-raw" measures the same read
// with a plain socket, without libmodbus and the relay.
#include <arpa/inet.h>
#include <modbus/modbus.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int UdpSocketTo(int port) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    std::perror("udp");
    std::exit(1);
  }
  return fd;
}

// Requests here are all 8 bytes (0x03 reads); replies are whole datagrams.
void Relay(int stream, int udp, const std::atomic<bool>& stop) {
  uint8_t buf[2048];
  size_t have = 0;
  while (!stop) {
    pollfd fds[2] = {{stream, POLLIN, 0}, {udp, POLLIN, 0}};
    if (poll(fds, 2, 100) <= 0) continue;
    if (fds[0].revents & POLLIN) {
      ssize_t n = read(stream, buf + have, sizeof buf - have);
      if (n <= 0) return;
      have += size_t(n);
      while (have >= 8) {
        send(udp, buf, 8, 0);
        std::memmove(buf, buf + 8, have - 8);
        have -= 8;
      }
    }
    if (fds[1].revents & POLLIN) {
      uint8_t reply[2048];
      ssize_t n = recv(udp, reply, sizeof reply, 0);
      if (n > 0 && write(stream, reply, size_t(n)) != n) return;
    }
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<double> TimeReads(modbus_t* ctx, int n) {
  std::vector<double> us;
  uint16_t regs[24];
  for (int i = 0; i < n + 50; ++i) {
    auto t = Clock::now();
    if (modbus_read_registers(ctx, 0x0008, 24, regs) != 24) {
      std::fprintf(stderr, "read failed: %s\n", modbus_strerror(errno));
      std::exit(1);
    }
    if (i >= 50) us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
  }
  return us;
}

std::vector<double> TimeRawUdp(int port, int n) {
  int fd = UdpSocketTo(port);
  const uint8_t req[8] = {0x01, 0x03, 0x00, 0x08, 0x00, 0x18, 0xC4, 0x02};
  std::vector<double> us;
  uint8_t reply[256];
  for (int i = 0; i < n + 50; ++i) {
    auto t = Clock::now();
    send(fd, req, sizeof req, 0);
    if (recv(fd, reply, sizeof reply, 0) != 53) {
      std::fprintf(stderr, "raw read failed\n");
      std::exit(1);
    }
    if (i >= 50) us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
  }
  close(fd);
  return us;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sim_roundtrip pty PATH [N] | udp PORT [N] | udp-raw PORT [N]\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int n = argc > 3 ? std::atoi(argv[3]) : 2000;
  std::vector<double> us;
  if (mode == "udp-raw") {
    us = TimeRawUdp(std::atoi(argv[2]), n);
  } else if (mode == "pty") {
    modbus_t* ctx = modbus_new_rtu(argv[2], 115200, 'N', 8, 1);
    if (!ctx || modbus_connect(ctx) != 0) {
      std::fprintf(stderr, "pty: %s\n", modbus_strerror(errno));
      return 1;
    }
    modbus_set_slave(ctx, 1);
    us = TimeReads(ctx, n);
    modbus_close(ctx);
    modbus_free(ctx);
  } else if (mode == "udp") {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 1;
    const int udp = UdpSocketTo(std::atoi(argv[2]));
    std::atomic<bool> stop{false};
    std::thread relay(Relay, sv[1], udp, std::cref(stop));
    modbus_t* ctx = modbus_new_rtu("/dev/null", 115200, 'N', 8, 1);
    modbus_set_socket(ctx, sv[0]);
    modbus_set_slave(ctx, 1);
    us = TimeReads(ctx, n);
    modbus_free(ctx);
    stop = true;
    relay.join();
    close(sv[0]);
    close(sv[1]);
    close(udp);
  } else {
    return 2;
  }
  std::printf("%.1f\n", Median(us));
  return 0;
}
