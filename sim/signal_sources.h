#pragma once
// Signals probed from outside the instrument, chosen on the command line
// (`--signal CH=KIND[:key=value…]`): a generator or a serial bus on CH1 or
// CH2 in place of the built-in wiring, so that measurements and protocol
// decoders can be tried on known waveforms.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvato::sim {

class SignalSource {
 public:
  enum class Kind { Sine, Square, Triangle, Dc, Uart, I2c };

  Kind kind() const { return kind_; }
  // Lanes: 0 for every kind; an I2C bus has SCL on lane 0 and SDA on lane 1.
  int lanes() const { return kind_ == Kind::I2c ? 2 : 1; }
  double At(int lane, double t) const;
  double Mean(int lane) const;
  // Seconds after which the waveform repeats (0: constant).
  double Period() const;

  // "sine:freq=1000:vpp=2" …; on a bad spec returns nothing and says why,
  // naming the kind or key at fault.
  static std::optional<SignalSource> Parse(const std::string& spec, std::string& error);

 private:
  Kind kind_ = Kind::Dc;
  double freqHz_ = 1000, duty_ = 50, lowV_ = 0, highV_ = 3.3;
  // Bus waveforms as levels on a grid of `stepS_`, repeated.
  double stepS_ = 0;
  std::vector<bool> pattern_[2];
  double highFraction_[2] = {0, 0};

  void Render(int baud, const std::string& text, unsigned address, const std::vector<uint8_t>& data);
};

// What each channel's probe is connected to: a source and its lane, or the
// built-in wiring when empty.
struct Probe {
  std::shared_ptr<const SignalSource> source;
  int lane = 0;
};
using Probes = std::array<Probe, 2>;

// Adds "CH=KIND[:…]" to `probes`; false with the reason on a bad spec or a
// channel already taken (an I2C bus takes both).
bool AddProbe(const std::string& arg, Probes& probes, std::string& error);

}  // namespace korvato::sim
