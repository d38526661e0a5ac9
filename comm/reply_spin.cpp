/*
 * Sends and receives single IPv4 datagrams by system calls on the descriptor, with addresses and
 * ports in host byte order on the caller's side. Without a descriptor, or off Unix, both calls
 * report failure.
 */
#include "reply_spin.h"

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace korvato {

bool DatagramDescriptor::SendTo(const uint8_t* data, size_t length, uint32_t ipv4, uint16_t port) {
#ifdef Q_OS_UNIX
  if (fd_ < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(ipv4);
  return ::sendto(int(fd_), data, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == ssize_t(length);
#else
  return false;
#endif
}

ptrdiff_t DatagramDescriptor::TryReceive(uint8_t* into, size_t capacity, QHostAddress& from, quint16* port) {
#ifdef Q_OS_UNIX
  if (fd_ < 0) return -1;
  sockaddr_in sender{};
  socklen_t size = sizeof sender;
  const ssize_t n = ::recvfrom(int(fd_), into, capacity, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender), &size);
  // Nothing waiting and a real error look the same, and leave the sender untouched; 0 is an empty
  // datagram that did arrive.
  if (n < 0) return -1;
  from = sender.sin_family == AF_INET ? QHostAddress(ntohl(sender.sin_addr.s_addr)) : QHostAddress();
  if (port) *port = ntohs(sender.sin_port);
  return n;
#else
  return -1;
#endif
}

}  // namespace korvato
