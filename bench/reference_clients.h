#pragma once
// Requesters nobody here wrote the protocol of, for the benchmarks: a plain
// blocking UDP socket and libmodbus over the pty, each reading the 24
// measurement registers and timing every round trip.
#include <arpa/inet.h>
#include <modbus/modbus.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline int UdpSocketTo(int port) {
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

// `n` reads after `warmup`, each `gapUs` after the previous reply (the
// spacing of the caller being compared with); microseconds each.
inline std::vector<double> TimeRawUdp(int port, int n, int warmup = 50, double gapUs = 0) {
  int fd = UdpSocketTo(port);
  const uint8_t req[8] = {0x01, 0x03, 0x00, 0x08, 0x00, 0x18, 0xC4, 0x02};
  std::vector<double> us;
  uint8_t reply[256];
  for (int i = 0; i < n + warmup; ++i) {
    if (gapUs > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::micro>(gapUs));
    auto t = Clock::now();
    send(fd, req, sizeof req, 0);
    if (recv(fd, reply, sizeof reply, 0) != 53) {
      std::fprintf(stderr, "raw read failed\n");
      std::exit(1);
    }
    if (i >= warmup) us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
  }
  close(fd);
  return us;
}

inline std::vector<double> TimeModbusReads(modbus_t* ctx, int n, int warmup = 50, double gapUs = 0) {
  std::vector<double> us;
  uint16_t regs[24];
  for (int i = 0; i < n + warmup; ++i) {
    if (gapUs > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::micro>(gapUs));
    auto t = Clock::now();
    if (modbus_read_registers(ctx, 0x0008, 24, regs) != 24) {
      std::fprintf(stderr, "read failed: %s\n", modbus_strerror(errno));
      std::exit(1);
    }
    if (i >= warmup) us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
  }
  return us;
}

// libmodbus over the pty at `path`.
inline std::vector<double> TimeModbusPty(const char* path, int n, int warmup = 50, double gapUs = 0) {
  modbus_t* ctx = modbus_new_rtu(path, 115200, 'N', 8, 1);
  if (!ctx || modbus_connect(ctx) != 0) {
    std::fprintf(stderr, "pty: %s\n", modbus_strerror(errno));
    std::exit(1);
  }
  modbus_set_slave(ctx, 1);
  auto us = TimeModbusReads(ctx, n, warmup, gapUs);
  modbus_close(ctx);
  modbus_free(ctx);
  return us;
}

}  // namespace bench
