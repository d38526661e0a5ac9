#include "signal_sink.h"

#include <QMetaObject>
#include <memory>

#include "base/cp936.h"
#include "tformtcp.h"

namespace korvato {

void SignalSink::MeasurementsDecoded(const Measurements& m) {
  Later([h = &host_, m] { emit h->measurements(m); });
}

void SignalSink::RawAdcDecoded(const RawAdc& r) {
  Later([h = &host_, r] { emit h->rawAdc(r); });
}

void SignalSink::GpioWords(uint16_t live, uint16_t out) {
  Later([h = &host_, live, out] { emit h->gpioWords(live, out); });
}

void SignalSink::CaptureComplete(const InstrumentState& state, uint32_t depth) {
  // Only the samples captured: the worker starts the next cycle after the
  // page has taken this one.
  auto capture = std::make_shared<Capture>();
  const size_t n = std::min<size_t>(depth, kChannelSamples);
  capture->depth = uint32_t(n);
  capture->ch1.assign(state.samples.begin(), state.samples.begin() + n);
  capture->ch2.assign(state.samples.begin() + kChannelSamples, state.samples.begin() + kChannelSamples + n);
  capturePercent_ = -1;
  Later([h = &host_, c = std::shared_ptr<const Capture>(std::move(capture))] { emit h->captureReady(c); });
}

void SignalSink::CaptureProgress(uint32_t pagesDone, uint32_t pagesTotal) {
  const int percent = pagesTotal ? int(uint64_t(pagesDone) * 100 / pagesTotal) : 0;
  if (percent == capturePercent_) return;
  capturePercent_ = percent;
  Later([h = &host_, percent] { emit h->captureProgress(percent); });
}

void SignalSink::DeviceFound(int index, const FoundDevice& device) {
  Later([h = &host_, index, device] { emit h->deviceFound(index, device); });
}

void SignalSink::CalibrationReceived(const CalibrationCopy& copy) {
  Later([h = &host_, copy] { emit h->calibrationReceived(copy); });
}

void SignalSink::WriteConfirmed(uint8_t function, uint16_t reg, uint16_t value) {
  Later([h = &host_, function, reg, value] { emit h->writeConfirmed(function, reg, value); });
}

void SignalSink::ExceptionReply(uint8_t function, uint8_t code) {
  Later([h = &host_, function, code] { emit h->exceptionReply(function, code); });
}

void SignalSink::PrintLine(const std::string& cp936) {
  Later([h = &host_, t = FromCp936(cp936)] { emit h->printLine(t); });
}

void SignalSink::Progress(const JobProgress& p) {
  Later([h = &host_, p] { emit h->jobProgress(p); });
}

void SignalSink::Stage(const JobStage& s) {
  Later([h = &host_, s] { emit h->jobStage(s); });
}

void SignalSink::Finished(const JobFinished& f) {
  Later([h = &host_, f] { emit h->jobFinished(f); });
}

void SignalSink::Completed(const Completion& c) {
  Later([h = &host_, c] { h->Deliver(c); });
}

void SignalSink::Fault(LinkFault fault) {
  Later([h = &host_, fault] { emit h->linkFault(fault); });
}

void SignalSink::NoteActivity(LinkActivity activity) {
  if (activity == activity_) return;
  activity_ = activity;
  Later([h = &host_, activity] { emit h->activityChanged(activity); });
}

void SignalSink::Flush() {
  if (pending_.empty()) return;
  QMetaObject::invokeMethod(
      &host_,
      [batch = std::move(pending_)] {
        for (const auto& emitter : batch) emitter();
      },
      Qt::QueuedConnection);
  pending_.clear();
}

}  // namespace korvato
