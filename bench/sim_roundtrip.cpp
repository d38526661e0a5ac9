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

#include "reference_clients.h"

namespace {

using bench::UdpSocketTo;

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
    us = bench::TimeRawUdp(std::atoi(argv[2]), n);
  } else if (mode == "pty") {
    us = bench::TimeModbusPty(argv[2], n);
  } else if (mode == "udp") {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 1;
    const int udp = UdpSocketTo(std::atoi(argv[2]));
    std::atomic<bool> stop{false};
    std::thread relay(Relay, sv[1], udp, std::cref(stop));
    modbus_t* ctx = modbus_new_rtu("/dev/null", 115200, 'N', 8, 1);
    modbus_set_socket(ctx, sv[0]);
    modbus_set_slave(ctx, 1);
    us = bench::TimeModbusReads(ctx, n);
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
