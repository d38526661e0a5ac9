#pragma once
// The instrument's two links and the control socket, as plain descriptors.
#include <netinet/in.h>

#include <mutex>
#include <string>

#include "link/bytes.h"

namespace korvato::sim {

class UdpPort {
 public:
  ~UdpPort();
  bool Open(const std::string& host, uint16_t port, std::string& error);
  int fd() const { return fd_; }
  uint16_t port() const { return port_; }
  // One datagram, or false when none is waiting.
  bool Receive(Bytes& data, sockaddr_in& from);
  void Send(const uint8_t* data, size_t length, const sockaddr_in& to);

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// The serial line: a pty whose slave side is linked at the given path. The
// slave stays open here too, so the line survives a client closing it.
class PtyPort {
 public:
  ~PtyPort();
  bool Open(const std::string& linkPath, std::string& error);
  int fd() const { return master_; }
  const std::string& slaveName() const { return slaveName_; }
  size_t Read(uint8_t* buffer, size_t capacity);
  // Writes everything, waiting a little for a slow reader; a reader that
  // has gone away loses the bytes rather than stopping the instrument.
  void Write(const uint8_t* data, size_t length);

 private:
  int master_ = -1, slave_ = -1;
  std::string link_, slaveName_;
  std::mutex writeMu_;  // the Lua thread prints on the same line
};

class ControlSocket {
 public:
  ~ControlSocket();
  bool Open(const std::string& path, std::string& error);
  int fd() const { return fd_; }
  // Reads one command; `reply` then answers its sender (if it has an address).
  bool Receive(std::string& command);
  void Reply(const std::string& text);

 private:
  int fd_ = -1;
  std::string path_;
  sockaddr_storage from_{};
  socklen_t fromLen_ = 0;
};

}  // namespace korvato::sim
