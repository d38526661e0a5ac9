#pragma once
// The register blocks the windows and the command line send, built from
// plain values in one place so both send the same words, and the requests
// that carry them (counts from the RegisterBlock).
#include <array>
#include <cstdint>

#include "acquisition_table.h"
#include "request.h"

namespace korvato {

// The oscilloscope's acquisition block (16 registers from DSO_MODE); the
// channels' coupling is DC, as every capture start sets it.
struct AcquisitionSetup {
  int mode = 0;          // DSO_MODE: 0 oscilloscope
  int gain[2] = {0, 0};  // range index 0 (±13.8V) … 7 (±100mV)
  int rateIndex = kDefaultRateIndex;
  int depthIndex = 0;    // 1024 << index samples
  int trigLevel = 32767;
  int trigPos = 50;
  int trigMode = 0;  // auto, normal, single
  int trigChan = 0;  // CH1
  int trigEdge = 0;  // falling
  bool ch1 = true, ch2 = true;
};
std::array<uint16_t, 16> AcquisitionBlock(const AcquisitionSetup& s);
// The capture start: the whole block, DSO_RUN 1 last.
Request AcquisitionRequest(const AcquisitionSetup& s);
// The capture stop: DSO_RUN 0.
Request CaptureStopRequest();

// The waveform output block (10 registers from DAC_CTRL).
struct WaveformSetup {
  int type = 0;               // 0 DC … the waveform list's index
  int16_t low = 0, high = 0;  // mV
  uint32_t frequency = 0;     // Hz
  uint16_t duty = 0;
  bool on = false;
};
std::array<uint16_t, 10> WaveformBlock(const WaveformSetup& s);
Request WaveformRequest(const WaveformSetup& s);

// The clock block (6 registers from RTC_SET), local time.
struct ClockTime {
  int year = 2000;  // four digits
  int month = 1;    // 1 … 12
  int day = 1;
  int hour = 0;  // 0 … 23
  int minute = 0;
  int second = 0;
};
std::array<uint16_t, 6> ClockBlock(const ClockTime& t);
Request ClockRequest(const ClockTime& t);

// An instrument's network parameters, the 10 registers from NET_LOCAL_IP;
// each pair of address bytes travels as one word, high byte first.
struct NetworkSetup {
  std::array<uint8_t, 4> ip{}, mask{}, gateway{};
  uint16_t localPort = 0;
  std::array<uint8_t, 4> sysIp{};
  uint16_t sysPort = 0;
};
std::array<uint16_t, 10> NetworkBlock(const NetworkSetup& n);
// Broadcast, taken only by the instrument with that MAC: it may sit on
// another subnet, where its address cannot be reached yet.
Request NetworkRequest(const MacPrefix& mac, const NetworkSetup& n);

// GPIO line n (0 … 9): its direction register and its output coil.
uint16_t GpioDirectionRegister(int line);
uint16_t GpioCoil(int line);
Request GpioDirectionRequest(int line, bool output);
Request GpioLevelRequest(int line, bool high);

}  // namespace korvato
