#pragma once
// Turns the protocol core's typed events into the link interface's signals.
// Runs on the link thread; everything gathered in one pump reaches the
// host's thread in one queued call.
#include <functional>
#include <vector>

#include "link/instrument_state.h"
#include "link/sink.h"

namespace korvato {

class TFormTcp;

class SignalSink : public LinkSink {
 public:
  explicit SignalSink(TFormTcp& host) : host_(host) {}

  void MeasurementsDecoded(const Measurements& m) override;
  void RawAdcDecoded(const RawAdc& r) override;
  void GpioWords(uint16_t live, uint16_t out) override;
  void CaptureComplete(const InstrumentState& state, uint32_t depth) override;
  void CaptureProgress(uint32_t pagesDone, uint32_t pagesTotal) override;
  void DeviceFound(int index, const FoundDevice& device) override;
  void CalibrationReceived(const CalibrationCopy& copy) override;
  void WriteConfirmed(uint8_t function, uint16_t reg, uint16_t value) override;
  void ExceptionReply(uint8_t function, uint8_t code) override;
  void PrintLine(const std::string& cp936) override;
  void Progress(const JobProgress& p) override;
  void Stage(const JobStage& s) override;
  void Finished(const JobFinished& f) override;
  void Completed(const Completion& c) override;
  void Fault(LinkFault fault);
  // Emits activityChanged when the worker's activity differs from the last.
  void NoteActivity(LinkActivity activity);

  // Hands everything gathered since the last flush to the host's thread in
  // one event: a decoded block and its completion cost one wake-up.
  void Flush();

 private:
  template <typename F>
  void Later(F&& emitter) {
    pending_.emplace_back(std::forward<F>(emitter));
  }
  std::vector<std::function<void()>> pending_;
  TFormTcp& host_;
  int capturePercent_ = -1;
  LinkActivity activity_ = LinkActivity::Idle;
};

}  // namespace korvato
