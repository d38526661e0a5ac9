#include "tformtcp.h"

#include <QMetaObject>
#include <QThread>

#include "link_engine.h"
#include "transfer/transfer_jobs.h"

namespace korvato {

TFormTcp::TFormTcp(QObject* parent) : QObject(parent), thread_(new QThread), engine_(new LinkEngine(*this)) {
  qRegisterMetaType<korvato::CalibrationCopy>();
  qRegisterMetaType<std::shared_ptr<const std::vector<float>>>();
  thread_->setObjectName(QStringLiteral("link"));
  engine_->moveToThread(thread_);
  QObject::connect(thread_, &QThread::finished, engine_, &QObject::deleteLater);
  thread_->start();
  QMetaObject::invokeMethod(engine_, &LinkEngine::Start, Qt::BlockingQueuedConnection);
}

TFormTcp::~TFormTcp() {
  QMetaObject::invokeMethod(engine_, &LinkEngine::Stop, Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  delete thread_;
}

template <typename F>
void TFormTcp::OnLink(F&& f) {
  QMetaObject::invokeMethod(engine_, std::forward<F>(f), Qt::QueuedConnection);
}

void TFormTcp::PostRead(uint16_t reg, uint16_t count) {
  engine_->mailbox.PostRead(reg, count);
  OnLink([e = engine_] { e->Pump(); });
}

void TFormTcp::PostWrite(uint16_t reg, uint16_t value) {
  engine_->mailbox.PostWrite(reg, value);
  OnLink([e = engine_] { e->Pump(); });
}

void TFormTcp::PostWriteBlock(uint16_t reg, uint16_t count, const uint16_t* values) {
  engine_->mailbox.PostWriteBlock(reg, count, values);
  OnLink([e = engine_] { e->Pump(); });
}

void TFormTcp::PostWriteCoils(uint16_t reg, uint16_t count, const uint8_t* coilBytes) {
  engine_->mailbox.PostWriteCoils(reg, count, coilBytes);
  OnLink([e = engine_] { e->Pump(); });
}

void TFormTcp::PostSearch() {
  // A new search lists the instruments afresh.
  OnLink([e = engine_] { e->core().state.foundCount = 0; });
  PostJob(kCmdSearch, nullptr);
}

void TFormTcp::PostJob(uint32_t command, std::shared_ptr<const JobPayload> payload) {
  MailboxCommand c;
  c.command = command;
  c.payload = std::move(payload);
  engine_->mailbox.Post(c);
  OnLink([e = engine_] { e->Pump(); });
}

void TFormTcp::SetWorkerState(uint32_t state, std::function<void()> prepare) {
  OnLink([e = engine_, state, prepare = std::move(prepare)] {
    if (prepare) prepare();
    e->core().worker.SetState(state);
    e->Pump();
  });
}

void TFormTcp::ClearMailboxAndState() {
  engine_->mailbox.Clear();
  OnLink([e = engine_] {
    e->mailbox.Clear();
    e->core().worker.SetState(0);
  });
}

void TFormTcp::PostLuaImage(const QByteArray& image, uint16_t kind) {
  auto p = std::make_shared<LuaImagePayload>();
  p->image.assign(image.begin(), image.end());
  p->kind = kind;
  PostJob(kCmdLuaImage, std::move(p));
}

void TFormTcp::PostFileTransfer(std::vector<FileEntry> entries, const QString& appDir) {
  auto p = std::make_shared<FileListPayload>();
  p->entries = std::move(entries);
  p->appDir = appDir.toStdString();
  PostJob(kCmdFileTransfer, std::move(p));
}

QString TFormTcp::PostReadback(uint32_t base, uint32_t total, const QString& appDir) {
  const std::string refusal = ReadbackSizeRefusal(total);
  if (!refusal.empty()) return QString::fromStdString(refusal);
  auto p = std::make_shared<ReadbackPayload>();
  p->base = base;
  p->total = total;
  p->appDir = appDir.toStdString();
  PostJob(kCmdReadback, std::move(p));
  return {};
}

void TFormTcp::StartUpgrade(const QByteArray& image, const QString& fileName) {
  OnLink([e = engine_, img = Bytes(image.begin(), image.end()), name = fileName.toStdString()]() mutable {
    e->jobs().upgrade.SetImage(std::move(img), std::move(name));
    e->core().worker.SetState(2000);
    e->Pump();
  });
}

void TFormTcp::StopTransfer() {
  engine_->mailbox.Clear();
  OnLink([e = engine_] {
    korvato::StopTransfer(e->core().worker);
    e->Pump();
  });
}

void TFormTcp::StopUpgrade() {
  OnLink([e = engine_] {
    korvato::StopUpgrade(e->core().worker);
    e->Pump();
  });
}

void TFormTcp::SendNow(std::function<void(RequestSender&)> send) {
  OnLink([e = engine_, send = std::move(send)]() mutable {
    e->core().worker.QueueImmediate(std::move(send));
    e->Pump();
  });
}

void TFormTcp::RunOnLink(std::function<void(InstrumentState&)> fn) {
  OnLink([e = engine_, fn = std::move(fn)] { fn(e->core().state); });
}

void TFormTcp::OpenSerial(const QString& portName) {
  OnLink([e = engine_, portName] { e->OpenSerial(portName); });
}
void TFormTcp::CloseSerial() {
  OnLink([e = engine_] { e->CloseSerial(); });
}
void TFormTcp::ReopenSerial() {
  OnLink([e = engine_] { e->ReopenSerial(); });
}
bool TFormTcp::serialOpen() const { return engine_->serialIsOpen.load(); }

void TFormTcp::SetInterface(Interface i) {
  engine_->interfaceIndex = int(i);
  OnLink([e = engine_] { e->Pump(); });
}
void TFormTcp::SetInstrumentAddress(const QString& a) { engine_->SetInstrumentAddress(a); }
void TFormTcp::SetScanPort(quint16 port) { engine_->SetScanPort(port); }
void TFormTcp::SetBroadcastAddress(const QString& a) { engine_->SetBroadcastAddress(a); }
void TFormTcp::SetAutoReadWave(bool on) {
  engine_->settings.autoReadWave = on;
  OnLink([e = engine_] { e->Pump(); });
}
void TFormTcp::SetDepthIndex(int index) { engine_->settings.depthIndex = index; }
void TFormTcp::SetAutoUpgrade(bool on) {
  engine_->settings.autoUpgrade = on;
  OnLink([e = engine_] { e->Pump(); });
}
void TFormTcp::ArmClockSyncNote() { engine_->settings.clockSyncArmed = true; }
void TFormTcp::SetFileLog(bool on) { engine_->jobs().file.logEntries = on; }

void TFormTcp::CaptureTaken() {
  OnLink([e = engine_] {
    e->core().worker.captureComplete = 0;
    e->Pump();
  });
}

int TFormTcp::failureCount() const { return engine_->core().worker.failureCount.load(); }
uint32_t TFormTcp::workerState() const { return engine_->core().worker.state(); }
quint64 TFormTcp::droppedDatagrams() const { return engine_->droppedDatagrams.load(); }
quint16 TFormTcp::udpLocalPort() const { return engine_->udpLocalPort.load(); }
double TFormTcp::lastRoundTripUs() const { return double(engine_->lastRoundTripNs.load()) / 1000.0; }
bool TFormTcp::TakeSerialActivity() { return engine_->serialActivity.exchange(false); }

QString TFormTcp::SerialPortName(int portNo) {
#ifdef Q_OS_WIN
  return QStringLiteral("COM%1").arg(portNo);
#else
  return QStringLiteral("/dev/ttyACM%1").arg(portNo > 0 ? portNo - 1 : 0);
#endif
}

}  // namespace korvato
