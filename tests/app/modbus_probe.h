#pragma once
// A second Modbus client of the simulated instrument, on a socket of its own:
// reads back what the app wrote.
#include <QUdpSocket>
#include <optional>
#include <vector>

namespace korvato::testing {

class ModbusProbe {
 public:
  explicit ModbusProbe(quint16 port);
  std::optional<std::vector<uint16_t>> ReadRegisters(uint16_t start, uint16_t count);
  std::optional<uint16_t> ReadRegister(uint16_t reg);
  std::optional<bool> ReadCoil(uint16_t coil);
  bool WriteRegister(uint16_t reg, uint16_t value);
  bool WriteRegisters(uint16_t start, const std::vector<uint16_t>& values);
  // One oscilloscope channel as the instrument holds it: `pages` of 256
  // floats from `first` (CH1_WAVE_PAGE or CH2_WAVE_PAGE).
  std::optional<std::vector<float>> ReadWavePages(uint16_t first, int pages);

 private:
  std::optional<QByteArray> Exchange(const std::vector<uint8_t>& request);
  QUdpSocket socket_;
  quint16 port_;
};

}  // namespace korvato::testing
