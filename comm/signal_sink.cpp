#include "signal_sink.h"

#include <memory>

#include "codepage.h"
#include "tformtcp.h"

namespace korvato {
namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

void SignalSink::SetLabel(std::string_view label, const std::string& text) {
  emit host_.labelText(QString::fromUtf8(label.data(), qsizetype(label.size())), Q(text));
}

void SignalSink::Log(LogBox box, const std::string& text) { emit host_.logLine(int(box), Q(text)); }

void SignalSink::PrintLine(const std::string& cp936) { emit host_.printLine(FromCp936(cp936)); }

void SignalSink::GpioIndicators(uint16_t live, uint16_t out) { emit host_.gpioIndicators(live, out); }

void SignalSink::FoundDeviceAdded(int index, const FoundDevice& device, const std::string& line) {
  emit host_.foundDevice(index, Q(line),
                         QByteArray(reinterpret_cast<const char*>(device.raw.data()), qsizetype(device.raw.size())));
}

void SignalSink::SelectFoundDevice(int index) { emit host_.selectFoundDevice(index); }

void SignalSink::CalibrationReceived(const CalibrationCopy& copy) { emit host_.calibrationReceived(copy); }

void SignalSink::Progress(int percent) { emit host_.progress(percent); }

void SignalSink::MeasurementsUpdated() {
  if (!state_) return;
  emit host_.measurements(QVector<quint16>(state_->measWords.begin(), state_->measWords.end()),
                          QVector<float>(state_->measFloats.begin(), state_->measFloats.end()));
}

void SignalSink::RawAdcUpdated() {
  if (!state_) return;
  emit host_.rawAdc(QVector<float>(state_->rawAdc.begin(), state_->rawAdc.end()));
}

void SignalSink::CaptureComplete() {
  if (!state_) return;
  // The capture is handed over whole; the worker starts the next one only
  // after the GUI has taken it.
  emit host_.captureReady(std::make_shared<const std::vector<float>>(state_->samples));
}

}  // namespace korvato
