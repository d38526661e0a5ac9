/*
 * Lays out plain setup values as register words and wraps them in requests. A word's place in a
 * returned array is its register's offset from the block's start, so each list must keep the order
 * of the register map. Values are cast to 16 bits without a range check, which leaves the ranges
 * to the caller.
 */
#include "instrument_blocks.h"

#include "registers.h"

namespace korvato {

std::array<uint16_t, 16> AcquisitionBlock(const AcquisitionSetup& s) {
  // The two channel switches share one word as bits: CH1 alone gives 1, CH2 alone 2, both 3.
  return {uint16_t(s.mode),
          1,  // CH1 DC
          1,  // CH2 DC
          uint16_t(s.gain[0]),
          uint16_t(s.gain[1]),
          0,
          0,
          uint16_t(s.rateIndex),
          uint16_t(s.depthIndex),
          uint16_t(s.trigLevel),
          uint16_t(s.trigPos),
          uint16_t(s.trigMode),
          uint16_t(s.trigChan),
          uint16_t(s.trigEdge),
          uint16_t((s.ch1 ? 1 : 0) | (s.ch2 ? 2 : 0)),
          1};  // DSO_RUN
}

Request AcquisitionRequest(const AcquisitionSetup& s) {
  return Request::WriteBlock(kAcquisitionBlock, AcquisitionBlock(s));
}

Request CaptureStopRequest() { return Request::Write(DSO_RUN, 0); }

std::array<uint16_t, 10> WaveformBlock(const WaveformSetup& s) {
  // The frequency fills two words, high one first: 100000 Hz is 0x186A0 and goes out as 1 and
  // 0x86A0. A negative level keeps its two's complement bits, so -1000 mV becomes 0xFC18.
  return {1,
          uint16_t(s.type),
          uint16_t(s.low),
          uint16_t(s.high),
          uint16_t(s.frequency >> 16),
          uint16_t(s.frequency & 0xFFFF),
          s.duty,
          0,
          0,
          uint16_t(s.on ? 1 : 0)};
}

Request WaveformRequest(const WaveformSetup& s) { return Request::WriteBlock(kWaveformBlock, WaveformBlock(s)); }

std::array<uint16_t, 6> ClockBlock(const ClockTime& t) {
  return {uint16_t(t.year), uint16_t(t.month),  uint16_t(t.day),
          uint16_t(t.hour), uint16_t(t.minute), uint16_t(t.second)};
}

Request ClockRequest(const ClockTime& t) { return Request::WriteBlock(kClockBlock, ClockBlock(t)); }

std::array<uint16_t, 10> NetworkBlock(const NetworkSetup& n) {
  // Pair 0 is bytes 0 and 1, pair 1 is bytes 2 and 3; bytes 1 and 10 make 0x010A.
  auto word = [](const std::array<uint8_t, 4>& a, int pair) { return uint16_t(a[2 * pair] << 8 | a[2 * pair + 1]); };
  return {word(n.ip, 0),      word(n.ip, 1), word(n.mask, 0),  word(n.mask, 1),  word(n.gateway, 0),
          word(n.gateway, 1), n.localPort,   word(n.sysIp, 0), word(n.sysIp, 1), n.sysPort};
}

Request NetworkRequest(const MacPrefix& mac, const NetworkSetup& n) {
  return Request::BroadcastWrite(mac, kNetworkBlock, NetworkBlock(n));
}

uint16_t GpioDirectionRegister(int line) { return uint16_t(GPIO_DIR_D0 + line); }

uint16_t GpioCoil(int line) { return uint16_t(GPIO_OUT_D0 + line); }

Request GpioDirectionRequest(int line, bool output) {
  return Request::Write(GpioDirectionRegister(line), output ? 1 : 0);
}

Request GpioLevelRequest(int line, bool high) {
  // Coil states travel packed, so a single coil takes one byte with its state in bit 0.
  const uint8_t level = high ? 1 : 0;
  return Request::WriteCoils(GpioCoil(line), 1, {&level, 1});
}

}  // namespace korvato
