#pragma once
// What korvato-print-relay tells the program that started it, one message a
// packet of the socket at its fd 3: first its status, then the datagrams.
#include <cstddef>
#include <cstdint>

namespace korvato::relay {

// kReady + port (4 bytes, network order): bound, privileges dropped.
// kFailed + errno (4 bytes, network order): it could not bind; it ends.
// kDatagram + sender IPv4 (4) + sender port (2), both network order, then
// the datagram's bytes.
constexpr uint8_t kReady = 1;
constexpr uint8_t kFailed = 2;
constexpr uint8_t kDatagram = 3;
constexpr size_t kHeader = 7;

}  // namespace korvato::relay
