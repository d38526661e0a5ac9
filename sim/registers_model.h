#pragma once
// The instrument's register map and coils with live values: measurements
// follow the outputs, raw readings follow the calibration block, the sample
// pages follow the acquisition settings. Not thread-safe: the instrument
// holds its lock around every call.
#include <cstdint>
#include <ctime>
#include <span>
#include <vector>

#include "identity.h"
#include "register_file.h"
#include "signals.h"

namespace korvato::sim {

// Modbus exception codes used in replies.
enum Exception : uint8_t {
  kOk = 0,
  kIllegalFunction = 1,
  kIllegalAddress = 2,
  kIllegalValue = 3,
  kDeviceFailure = 4,
};

inline constexpr uint16_t kMaxReadRegisters = 1024;

class RegisterModel {
 public:
  RegisterModel(Identity& identity, uint16_t calibGuard);

  uint8_t Read(uint16_t start, uint16_t count, std::vector<uint16_t>& out) const;
  uint8_t Write(uint16_t start, std::span<const uint16_t> values);
  uint8_t ReadCoils(uint16_t start, uint16_t count, std::vector<bool>& out) const;
  uint8_t WriteCoils(uint16_t start, std::span<const bool> levels);

  // Power-on state of everything but the calibration block and the network
  // settings, which the instrument keeps in flash.
  void Reset();

  bool CalibrationOpen() const { return calibOpen_; }
  Signals CurrentSignals() const;
  // Sources probed in place of the built-in wiring; kept across restarts.
  void SetProbes(const Probes& probes) { probes_ = probes; }
  // A capture in normal or single trigger mode that has seen no trigger:
  // its capture request goes unanswered until one comes.
  bool WaitingForTrigger() const { return WaitsForTrigger(CurrentSignals(), CurrentAcquisition()); }

 private:
  bool Readable(uint16_t reg) const;
  bool Writable(uint16_t reg) const;
  uint16_t Value(uint16_t reg, const RegisterFile& live) const;
  void Apply(uint16_t reg, uint16_t v);
  void FillLive(RegisterFile& live) const;
  Acquisition CurrentAcquisition() const;
  uint8_t ReadPage(uint16_t start, uint16_t count, std::vector<uint16_t>& out) const;

  Identity& identity_;
  uint16_t calibGuard_;
  RegisterFile regs_;
  bool coils_[10] = {};
  double dcMv_ = 0;
  double dcUa_ = 0;
  bool dcCurrent_ = false;  // the last DC write was the current output's
  double tvccMv_ = 0;
  bool calibOpen_ = false;
  Probes probes_;
  std::time_t clockOffset_ = 0;  // simulated clock minus system clock, s
};

}  // namespace korvato::sim
