#pragma once
// A synchronous stand-in for the link, for page tests: no thread, no socket,
// no wait. Every request is recorded with the frame the instrument would
// receive and completes at once (answered, unless `answer` says otherwise,
// or held until the test completes it). Events are raised by emitting the
// interface's one event signal: `emit link.linkEvent(Measurements{…});`.
//
// With HoldReplies(true) it sends as the real link does when replies come
// slower than clicks: one request on the wire at a time, in-order requests
// queued behind it, mailbox posts in the single slot (a later post replaces
// the one waiting there, which completes as Replaced). Reply() answers the
// request on the wire and sends the next: the in-order queue first, then
// the slot, as the worker takes them.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "comm/instrument_link.h"
#include "link/bytes.h"
#include "link/request.h"

namespace korvato::test {

class FakeLink : public InstrumentLink {
 public:
  enum class Kind {
    Read,
    Write,
    WriteBlock,
    WriteCoils,
    BroadcastRead,
    BroadcastWrite,
    LuaText,
    Search,
    LuaImage,
    FileTransfer,
    Readback,
    Upgrade
  };
  struct Request {
    RequestId id = 0;
    Kind kind = Kind::Read;
    Lane lane = Lane::Mailbox;
    uint16_t reg = 0;
    uint16_t count = 0;
    std::vector<uint16_t> values;  // a block write's registers, a coil write's bytes, a single write's value
    Bytes frame;                   // what goes on the wire (empty for jobs and the search)
    QByteArray image;              // Lua image, upgrade image
    QString name;                  // upgrade file name, job folder
    std::vector<FileEntry> entries;
    uint32_t base = 0, total = 0;  // read-back
  };

  FakeLink();
  ~FakeLink() override;

  // The completion each request gets; by default answered, with the
  // registers of a read all 0. Returning nullopt holds it: Complete() later.
  std::function<std::optional<Completion>(const Request&)> answer;
  void Complete(RequestId id, Outcome outcome, std::vector<uint16_t> registers = {});

  const std::vector<Request>& requests() const { return requests_; }
  // The frames that went on the wire, in their order.
  std::vector<Bytes> frames() const;
  void Clear() {
    requests_.clear();
    wire_.clear();
  }

  void HoldReplies(bool on) { holdReplies_ = on; }
  // Holding: ends the request on the wire (answered: with `registers`, or a
  // read's all 0) and sends the next; false when none was on the wire.
  bool Reply(Outcome outcome = Outcome::Answered, std::vector<uint16_t> registers = {});
  // Holding: the request on the wire, the in-order ones behind it, and the
  // one in the mailbox slot.
  const std::optional<Request>& onWire() const { return onWire_; }
  size_t inOrderWaiting() const { return inOrder_.size(); }
  const std::optional<Request>& inSlot() const { return slot_; }

  RequestId Submit(korvato::Request request, Lane lane, Done done = {}) override;
  RequestId PostSearch(Done done = {}) override;
  RequestId PostLuaImage(const QByteArray& image, uint16_t kind, Done done = {}) override;
  RequestId PostFileTransfer(std::vector<FileEntry> entries, const QString& appDir, Done done = {}) override;
  RequestId PostReadback(uint32_t base, uint32_t total, const QString& appDir, Done done = {}) override;
  RequestId StartUpgrade(const QByteArray& image, const QString& fileName, Done done = {}) override;
  void StopTransfer() override { ++stops; }
  void StopUpgrade() override { ++stops; }

  void CaptureTaken() override { ++capturesTaken; }
  void SetAutoReadWave(bool on) override { autoReadWave = on; }
  void SetDepthIndex(int index) override { depthIndex = index; }
  void SetAutoUpgrade(bool on) override { autoUpgrade = on; }
  void SetInterface(Interface i) override { interface = i; }
  void SetInstrumentAddress(const QString& a) override {
    instrumentAddress = a;
    NoteInstrument(a);
  }
  void SetScanPort(quint16 port) override { scanPort = port; }
  void SetBroadcastAddress(const QString& a) override { broadcastAddress = a; }
  void SetSerialFormat(const SerialFormat& f) override { serialFormat = f; }
  // With `openFailure` set, an open fails with it.
  void OpenSerial(const QString& port) override;
  void CloseSerial() override;
  void ReopenSerial() override {}
  bool serialOpen() const override { return serialIsOpen; }
  LinkActivity activity() const override { return activityNow; }
  std::optional<JobKind> runningJob() const override { return job; }
  int failureCount() const override { return failures; }

  // What the page pushed.
  int stops = 0, capturesTaken = 0, depthIndex = 0, failures = 0;
  bool autoReadWave = false, autoUpgrade = false, serialIsOpen = false;
  Interface interface = Interface::Usb;
  QString instrumentAddress, broadcastAddress, serialPort;
  SerialFormat serialFormat;
  std::optional<SerialFailure> openFailure;
  quint16 scanPort = 0;
  LinkActivity activityNow = LinkActivity::Idle;
  std::optional<JobKind> job;

 private:
  // Builds frames exactly as the link's sender does.
  struct Builder;
  RequestId Add(Request r, Done done, bool isJob);
  void PutOnWire(Request r);
  void SendNext();

  std::vector<Request> requests_;
  std::vector<Bytes> wire_;
  bool holdReplies_ = false;
  std::optional<Request> onWire_;
  std::deque<Request> inOrder_;
  std::optional<Request> slot_;
  std::vector<std::pair<RequestId, bool>> held_;  // id, is a job
  std::unique_ptr<Builder> builder_;
};

}  // namespace korvato::test
