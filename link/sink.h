#pragma once
// Every visible effect of the protocol core goes through this interface as a
// typed event: the communication host turns them into signals for the
// windows, the command line prints its own words for them, tests record
// them. Lua print text stays in the instrument's code page until a front end
// converts it.
#include <cstdint>
#include <string>

#include "events.h"

namespace korvato {

struct FoundDevice;
struct CalibrationCopy;
struct InstrumentState;

class LinkSink {
 public:
  virtual ~LinkSink() = default;
  virtual void MeasurementsDecoded(const Measurements& m) {}
  virtual void RawAdcDecoded(const RawAdc& r) {}
  // GPIO words of the measurement block: live levels and output latches.
  virtual void GpioWords(uint16_t live, uint16_t out) {}
  // A whole capture cycle of `depth` samples a channel was read into
  // `state.samples`; the worker starts the next one only after the front end
  // has taken it.
  virtual void CaptureComplete(const InstrumentState& state, uint32_t depth) {}
  // Pages of the capture read so far, for a progress display.
  virtual void CaptureProgress(uint32_t pagesDone, uint32_t pagesTotal) {}
  // A search reply was added to the table at `index`.
  virtual void DeviceFound(int index, const FoundDevice& device) {}
  virtual void CalibrationReceived(const CalibrationCopy& copy) {}
  // A confirmed single (0x06) or multiple (0x10) register write.
  virtual void WriteConfirmed(uint8_t function, uint16_t reg, uint16_t value) {}
  // An exception reply: the request's function code and the exception code.
  virtual void ExceptionReply(uint8_t function, uint8_t code) {}
  // One finished line of instrument print text, still in code page 936.
  virtual void PrintLine(const std::string& cp936) {}
  virtual void Progress(const JobProgress& p) {}
  virtual void Stage(const JobStage& s) {}
  virtual void Finished(const JobFinished& f) {}
  virtual void Completed(const Completion& c) {}
};

}  // namespace korvato
