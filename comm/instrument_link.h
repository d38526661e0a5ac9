#pragma once
// The one interface a page, a window or the command line talks to the
// instrument through: requests that each end in exactly one completion, the
// typed events of the link, and what the link is busy with. The
// communication host (TFormTcp) implements it; tests use a synchronous fake.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <variant>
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

  // Blocking, for a caller that does one thing after another (the command
  // line, a script): submits `request` and runs the calling thread's events
  // until it completes, at most `timeout`. Call it on the link object's
  // thread. A wait cut short completes here as TimedOut (the time-out),
  // LinkDown (the serial port closed) or Cancelled (CancelWaits); the
  // request itself still ends later, seen only by `completed`.
  Completion Transact(Request request, std::chrono::milliseconds timeout, Lane lane = Lane::Mailbox);
  // The same wait for any submission (a job: `submit` passes the Done it is
  // given on); empty when the wait was cut short.
  using Submitter = std::function<RequestId(Done)>;
  std::optional<Completion> Await(const Submitter& submit, std::chrono::milliseconds timeout);
  // Ends every Transact and Await now waiting (from a signal's notifier, a
  // stop button).
  void CancelWaits();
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
  // A decoded value, a capture, a job's stage, progress or end: take the
  // ones a page shows with Subscribe<T> below.
  void linkEvent(const korvato::LinkEvent& event);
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
  struct Wait;
  // `cut` says how a wait that got no completion ended.
  std::optional<Completion> Waited(const Submitter& submit, std::chrono::milliseconds timeout, Outcome* cut);
  std::vector<Wait*> waits_;  // the running ones, innermost last
  QString chosenInstrument_;
  RequestId lastId_ = 0;
  std::map<RequestId, Done> pending_;
};

// Runs `take` with each event of type E while `context` lives, on the link
// object's thread:
//   Subscribe<Measurements>(link, this, [this](const Measurements& m) { … });
template <typename E, typename F>
QMetaObject::Connection Subscribe(const InstrumentLink* link, const QObject* context, F&& take) {
  return QObject::connect(link, &InstrumentLink::linkEvent, context,
                          [take = std::forward<F>(take)](const LinkEvent& event) {
                            if (const E* e = std::get_if<E>(&event)) take(*e);
                          });
}
// The same with a member function of the context: Subscribe(link, this, &Page::Show).
template <typename E, typename C>
QMetaObject::Connection Subscribe(const InstrumentLink* link, C* context, void (C::*take)(const E&)) {
  return Subscribe<E>(link, context, [context, take](const E& e) { (context->*take)(e); });
}

}  // namespace korvato

Q_DECLARE_METATYPE(korvato::LinkEvent)
Q_DECLARE_METATYPE(korvato::LinkFault)
Q_DECLARE_METATYPE(korvato::Completion)
Q_DECLARE_METATYPE(korvato::LinkActivity)
