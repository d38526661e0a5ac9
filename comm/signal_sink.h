#pragma once
// Turns the protocol core's visible effects into TFormTcp's signals. Runs on
// the link thread; the signals reach the windows queued.
#include <functional>
#include <vector>

#include "link/instrument_state.h"
#include "link/sink.h"

namespace korvato {

class TFormTcp;

class SignalSink : public LinkSink {
 public:
  explicit SignalSink(TFormTcp& host) : host_(host) {}
  // The state whose values the measurement and capture signals carry.
  void SetState(const InstrumentState* state) { state_ = state; }

  void SetLabel(std::string_view label, const std::string& text) override;
  void Log(LogBox box, const std::string& text) override;
  void PrintLine(const std::string& cp936) override;
  void GpioIndicators(uint16_t live, uint16_t out) override;
  void FoundDeviceAdded(int index, const FoundDevice& device, const std::string& line) override;
  void SelectFoundDevice(int index) override;
  void CalibrationReceived(const CalibrationCopy& copy) override;
  void Progress(int percent) override;
  void MeasurementsUpdated() override;
  void RawAdcUpdated() override;
  void CaptureComplete() override;

  // Hands everything gathered since the last flush to the windows' thread in
  // one event: a decoded block sets a dozen labels, and one wake-up of the
  // GUI thread costs less than twelve.
  void Flush();

 private:
  template <typename F>
  void Later(F&& emitter) {
    pending_.emplace_back(std::forward<F>(emitter));
  }
  std::vector<std::function<void()>> pending_;
  TFormTcp& host_;
  const InstrumentState* state_ = nullptr;
};

}  // namespace korvato
