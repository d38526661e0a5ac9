#pragma once
// The one interface a page, a window or the command line talks to the
// instrument through: requests that each end in exactly one completion, the
// typed events of the link, and what the link is busy with. The
// communication host (TFormTcp) implements it; tests use a synchronous fake.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "link/events.h"
#include "link/instrument_state.h"
#include "link/request.h"
#include "serial_format.h"
#include "transfer/payloads.h"

namespace korvato {

// What ComboBoxCommPort's item index selects.
enum class Interface { Ethernet = 0, WiFi = 1, Usb = 2 };

class InstrumentLink : public QObject {
  Q_OBJECT
 public:
  // Runs on the thread of the link object (the GUI thread) with the outcome.
  using Done = std::function<void(const Completion&)>;

  explicit InstrumentLink(QObject* parent = nullptr);
  ~InstrumentLink() override;

  // `done` runs only while `context` lives: a page passes itself.
  static Done Guarded(const QObject* context, Done done);

  // A single request on its lane (link/request.h): Mailbox, the single slot
  // a later post takes over (the earlier one completes as Replaced), or
  // InOrder, each going once the one before it has completed. Its reply
  // time-out, when it names none, is the lane's own: the mailbox's second,
  // the in-order lane's 100 ms (or the host's configured one).
  virtual RequestId Submit(Request request, Lane lane, Done done = {}) = 0;
  // The search broadcast; the table starts afresh. Completes after the reply
  // window with the number of instruments listed.
  virtual RequestId PostSearch(Done done = {}) = 0;

  // Jobs; each completes when it ends (see Completion::job) and reports its
  // stages, progress and end as events. Lua image: kind 0 stores, 1 runs.
  virtual RequestId PostLuaImage(const QByteArray& image, uint16_t kind, Done done = {}) = 0;
  virtual RequestId PostFileTransfer(std::vector<FileEntry> entries, const QString& appDir, Done done = {}) = 0;
  // A size of 0 or over 16 MB is refused at once (JobResult::Refused).
  virtual RequestId PostReadback(uint32_t base, uint32_t total, const QString& appDir, Done done = {}) = 0;
  // "3.开始下载": the image (up to 2 MB) and its file name.
  virtual RequestId StartUpgrade(const QByteArray& image, const QString& fileName, Done done = {}) = 0;
  // "终止传输" (also clears the mailbox) and "终止升级".
  virtual void StopTransfer() = 0;
  virtual void StopUpgrade() = 0;

  // The page has drawn the last capture: the next cycle may start.
  virtual void CaptureTaken() = 0;
  // Values the worker needs from the windows, pushed when they change.
  virtual void SetAutoReadWave(bool on) = 0;
  virtual void SetDepthIndex(int index) = 0;
  virtual void SetAutoUpgrade(bool on) = 0;

  // The connection.
  virtual void SetInterface(Interface i) = 0;
  virtual void SetInstrumentAddress(const QString& address) = 0;
  virtual void SetScanPort(quint16 port) = 0;
  virtual void SetBroadcastAddress(const QString& address) = 0;
  // Baud rate and parity of the next serial open (2 000 000, none at start).
  virtual void SetSerialFormat(const SerialFormat& format) = 0;
  virtual void OpenSerial(const QString& portName) = 0;
  virtual void CloseSerial() = 0;
  virtual void ReopenSerial() = 0;
  virtual bool serialOpen() const = 0;
  // The instrument address SetInstrumentAddress last got (what the print
  // listener takes datagrams from).
  QString chosenInstrument() const { return chosenInstrument_; }

  virtual LinkActivity activity() const = 0;
  // The job running now, if any.
  virtual std::optional<JobKind> runningJob() const = 0;
  // Waveform reads that failed in a row (the connection watchdog's count).
  virtual int failureCount() const = 0;

 signals:
  void measurements(const korvato::Measurements& m);
  void rawAdc(const korvato::RawAdc& r);
  void gpioWords(quint16 live, quint16 out);
  void captureReady(std::shared_ptr<const korvato::Capture> capture);
  void captureProgress(int percent);
  void deviceFound(int index, const korvato::FoundDevice& device);
  void calibrationReceived(const korvato::CalibrationCopy& copy);
  void writeConfirmed(quint8 function, quint16 reg, quint16 value);
  void exceptionReply(quint8 function, quint8 code);
  void printLine(const QString& text);
  void jobProgress(const korvato::JobProgress& p);
  void jobStage(const korvato::JobStage& s);
  void jobFinished(const korvato::JobFinished& f);
  void linkFault(korvato::LinkFault fault);
  // Every completion, after its Done ran.
  void completed(const korvato::Completion& c);
  void activityChanged(korvato::LinkActivity activity);
  void serialStateChanged(bool open);
  void instrumentChosen(const QString& address);
  // Opening or closing the port failed; comes before the serialStateChanged
  // of the same attempt.
  void serialFailed(const korvato::SerialFailure& failure);

 protected:
  RequestId NextId();
  // Files `done` under `id`; Deliver runs it once and emits completed.
  void Track(RequestId id, Done done);
  void Deliver(const Completion& c);
  // SetInstrumentAddress implementations note the address here.
  void NoteInstrument(const QString& address);

 private:
  QString chosenInstrument_;
  RequestId lastId_ = 0;
  std::map<RequestId, Done> pending_;
};

}  // namespace korvato

Q_DECLARE_METATYPE(korvato::Measurements)
Q_DECLARE_METATYPE(korvato::RawAdc)
Q_DECLARE_METATYPE(std::shared_ptr<const korvato::Capture>)
Q_DECLARE_METATYPE(korvato::FoundDevice)
Q_DECLARE_METATYPE(korvato::CalibrationCopy)
Q_DECLARE_METATYPE(korvato::JobProgress)
Q_DECLARE_METATYPE(korvato::JobStage)
Q_DECLARE_METATYPE(korvato::JobFinished)
Q_DECLARE_METATYPE(korvato::LinkFault)
Q_DECLARE_METATYPE(korvato::Completion)
Q_DECLARE_METATYPE(korvato::LinkActivity)
