/*
 * Talks Modbus to the simulator over a loopback UDP socket of its own, so tests can read and write
 * registers without going through the window. Each request waits in Exchange for its reply before
 * the payload is decoded; an empty optional or false stands for no usable reply. The calls block
 * the calling thread while they wait.
 */
#include "modbus_probe.h"

#include <QNetworkDatagram>

#include "link/bytes.h"
#include "link/crc.h"
#include "link/frame.h"

namespace korvato::testing {

ModbusProbe::ModbusProbe(quint16 port) : port_(port) { socket_.bind(QHostAddress::LocalHost, 0); }

// Waiting datagrams are dropped first, so a late reply to an earlier request is not taken for this
// one. A Modbus error reply sets the top bit of the function code and so fails the comparison with
// request[1].
std::optional<QByteArray> ModbusProbe::Exchange(const std::vector<uint8_t>& request) {
  while (socket_.hasPendingDatagrams()) socket_.receiveDatagram();
  socket_.writeDatagram(reinterpret_cast<const char*>(request.data()), qint64(request.size()), QHostAddress::LocalHost,
                        port_);
  if (!socket_.waitForReadyRead(10000)) return std::nullopt;
  const QByteArray reply = socket_.receiveDatagram().data();
  if (reply.size() < 5 || uint8_t(reply[1]) != request[1]) return std::nullopt;
  return reply;
}

std::optional<std::vector<uint16_t>> ModbusProbe::ReadRegisters(uint16_t start, uint16_t count) {
  auto reply = Exchange(frame::ReadRegisters(start, count));
  if (!reply || reply->size() < 3 + 2 * count + 2) return std::nullopt;
  std::vector<uint16_t> words(count);
  const auto* p = reinterpret_cast<const uint8_t*>(reply->constData()) + 3;
  for (uint16_t i = 0; i < count; ++i) words[i] = GetU16(p + 2 * i);
  return words;
}

std::optional<uint16_t> ModbusProbe::ReadRegister(uint16_t reg) {
  auto w = ReadRegisters(reg, 1);
  if (!w) return std::nullopt;
  return (*w)[0];
}

std::optional<bool> ModbusProbe::ReadCoil(uint16_t coil) {
  // 01 01 start count CRC: the link has no encoder for it, the desktop never
  // reads coils.
  Bytes req = {1, kFnReadCoils};
  AppendU16(req, coil);
  AppendU16(req, 1);
  const uint16_t crc = Crc16Modbus(req.data(), req.size());
  req.push_back(uint8_t(crc));
  req.push_back(uint8_t(crc >> 8));
  auto reply = Exchange(req);
  // Six bytes at least: address, function, byte count, one data byte and two of CRC. The coil
  // asked for is the lowest bit of the data byte.
  if (!reply || reply->size() < 6) return std::nullopt;
  return (uint8_t(reply->at(3)) & 1) != 0;
}

bool ModbusProbe::WriteRegister(uint16_t reg, uint16_t value) {
  return Exchange(frame::WriteRegister(reg, value)).has_value();
}

bool ModbusProbe::WriteRegisters(uint16_t start, const std::vector<uint16_t>& values) {
  return Exchange(frame::WriteRegisters(start, values)).has_value();
}

// Each page has an address one above the last, yet holds 1024 bytes, or 256 floats: three pages
// give 768 samples. One failed page discards them all.
std::optional<std::vector<float>> ModbusProbe::ReadWavePages(uint16_t first, int pages) {
  std::vector<float> samples;
  for (int k = 0; k < pages; ++k) {
    // 512 registers: the byte count does not fit its byte, so the reply is
    // taken by its length.
    auto reply = Exchange(frame::ReadRegisters(uint16_t(first + k), 512));
    if (!reply || reply->size() != 5 + 1024) return std::nullopt;
    const auto* p = reinterpret_cast<const uint8_t*>(reply->constData()) + 3;
    for (int i = 0; i < 256; ++i) samples.push_back(GetFloat(p + 4 * i));
  }
  return samples;
}

}  // namespace korvato::testing
