#include "signal_sink.h"

#include <QMetaObject>
#include <memory>

#include "base/cp936.h"
#include "tformtcp.h"

namespace korvato {
namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

void SignalSink::SetLabel(std::string_view label, const std::string& text) {
  Later([h = &host_, l = QString::fromUtf8(label.data(), qsizetype(label.size())), t = Q(text)] {
    emit h->labelText(l, t);
  });
}

void SignalSink::Log(LogBox box, const std::string& text) {
  Later([h = &host_, b = int(box), t = Q(text)] { emit h->logLine(b, t); });
}

void SignalSink::PrintLine(const std::string& cp936) {
  Later([h = &host_, t = FromCp936(cp936)] { emit h->printLine(t); });
}

void SignalSink::GpioIndicators(uint16_t live, uint16_t out) {
  Later([h = &host_, live, out] { emit h->gpioIndicators(live, out); });
}

void SignalSink::FoundDeviceAdded(int index, const FoundDevice& device, const std::string& line) {
  Later([h = &host_, index, l = Q(line),
         raw = QByteArray(reinterpret_cast<const char*>(device.raw.data()), qsizetype(device.raw.size()))] {
    emit h->foundDevice(index, l, raw);
  });
}

void SignalSink::SelectFoundDevice(int index) {
  Later([h = &host_, index] { emit h->selectFoundDevice(index); });
}

void SignalSink::CalibrationReceived(const CalibrationCopy& copy) {
  Later([h = &host_, copy] { emit h->calibrationReceived(copy); });
}

void SignalSink::Progress(int percent) {
  Later([h = &host_, percent] { emit h->progress(percent); });
}

void SignalSink::MeasurementsUpdated() {
  if (!state_) return;
  Later([h = &host_, w = QVector<quint16>(state_->measWords.begin(), state_->measWords.end()),
         v = QVector<float>(state_->measFloats.begin(), state_->measFloats.end())] { emit h->measurements(w, v); });
}

void SignalSink::RawAdcUpdated() {
  if (!state_) return;
  Later([h = &host_, v = QVector<float>(state_->rawAdc.begin(), state_->rawAdc.end())] { emit h->rawAdc(v); });
}

void SignalSink::CaptureComplete() {
  if (!state_) return;
  // The capture is handed over whole; the worker starts the next one only
  // after the GUI has taken it.
  Later([h = &host_, samples = std::make_shared<const std::vector<float>>(
                         state_->samples.begin(), state_->samples.end())] { emit h->captureReady(samples); });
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
