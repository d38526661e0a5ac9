#pragma once
// The communication host: owns the link thread, on which the transports, the
// frame cutter, the decoder and the worker run, and implements the link
// interface the windows and the command line use. Every public call is safe
// from the thread that owns the host; events and completions come back as
// its signals, on that thread.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "instrument_link.h"
#include "link/instrument_state.h"
#include "link/mailbox.h"
#include "transfer/payloads.h"

class QThread;

namespace korvato {

class LinkEngine;
class SignalSink;

class TFormTcp : public InstrumentLink {
  Q_OBJECT
 public:
  explicit TFormTcp(QObject* parent = nullptr);
  ~TFormTcp() override;

  RequestId Submit(Request request, Lane lane, Done done = {}) override;
  RequestId PostSearch(Done done = {}) override;

  RequestId PostLuaImage(const QByteArray& image, uint16_t kind, Done done = {}) override;
  RequestId PostFileTransfer(std::vector<FileEntry> entries, const QString& appDir, Done done = {}) override;
  RequestId PostReadback(uint32_t base, uint32_t total, const QString& appDir, Done done = {}) override;
  RequestId StartUpgrade(const QByteArray& image, const QString& fileName, Done done = {}) override;
  void StopTransfer() override;
  void StopUpgrade() override;

  void CaptureTaken() override;
  void SetAutoReadWave(bool on) override;
  void SetDepthIndex(int index) override;
  void SetAutoUpgrade(bool on) override;

  void SetInterface(Interface i) override;
  void SetInstrumentAddress(const QString& address) override;
  void SetScanPort(quint16 port) override;
  void SetBroadcastAddress(const QString& address) override;
  // Serial port (on Linux a device or pty path; on Windows "COMn").
  void SetSerialFormat(const SerialFormat& format) override;
  void OpenSerial(const QString& portName) override;
  void CloseSerial() override;
  void ReopenSerial() override;
  bool serialOpen() const override;

  LinkActivity activity() const override;
  std::optional<JobKind> runningJob() const override;
  int failureCount() const override;
  // Of the replies awaited lately (the last 100 at most), how many were lost.
  int lostReplies() const;
  int awaitedReplies() const;

  // The wait for the reply of a request that names none (0: its lane's
  // own) and of each request of the Lua, file and read-back jobs (0: their
  // own waits); the command line sets its --timeout.
  void SetPostTimeout(uint32_t ms) { postTimeoutMs_ = ms; }

  // Every frame sent and every read received, as it goes or arrives, for a
  // trace. Runs on the link thread: keep it short and thread-safe.
  struct WireEvent {
    bool sent = false;
    bool serial = false;
    bool broadcast = false;  // sent: the search broadcast
    bool accepted = true;    // received: the awaited answer (else dropped,
    const char* dropped = nullptr;  // and this says why)
    quint32 ipv4 = 0;        // UDP: to or from
    quint16 port = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
    // When the bytes were read (before they were parsed) or written, in
    // nanoseconds of std::chrono::steady_clock.
    int64_t steadyNs = 0;
  };
  using WireTrace = std::function<void(const WireEvent&)>;
  // Takes effect on the link thread before anything queued after it.
  void SetWireTrace(WireTrace trace);

  // Runs `fn` on the link thread with the decoded state (for readers that
  // need a consistent copy).
  void RunOnLink(std::function<void(InstrumentState&)> fn);

  // For tests and benchmarks.
  quint64 droppedDatagrams() const;
  // Frames from the instrument's own address that were not the answer of
  // the request in flight (stale, misdirected, forged).
  quint64 droppedReplies() const;
  quint16 udpLocalPort() const;
  // Microseconds from the last answered request going out to its reply
  // arriving on the link thread.
  double lastRoundTripUs() const;
  // Steps the link thread ran because a wait's timer fired, not because
  // bytes came or something was posted.
  quint64 timedSteps() const;
  // True once when serial bytes arrived since the last call.
  bool TakeSerialActivity();

 private:
  friend class SignalSink;
  friend class LinkEngine;
  template <typename F>
  void OnLink(F&& f);
  void Pump();
  template <typename F>
  RequestId Posted(Done done, F post);
  // A completion that never reached the link thread (a refused request).
  void CompleteLater(Completion c);

  QThread* thread_;
  LinkEngine* engine_;
  uint32_t postTimeoutMs_ = 0;
};

}  // namespace korvato
