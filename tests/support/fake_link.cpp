/*
 * Plays the instrument link without a wire, so tests can see what would be sent and decide how it
 * ends. Submit has the real request sender build the frame, then takes one of two paths. Normally
 * Add records the request and completes it at once, or keeps it for Complete when the answer
 * callback returns nothing. With replies held, one request is on the wire while others wait, until
 * Reply finishes it and SendNext moves on. Jobs and searches build no frame and go through Add on
 * either setting.
 */
#include "fake_link.h"

#include <algorithm>

#include "link/outstanding.h"
#include "link/sender.h"
#include "link/transport.h"

namespace korvato::test {

// A transport that keeps the bytes instead of sending them. The sender holds references to the
// record and to this object, so the record has to be declared before it.
struct FakeLink::Builder : Transport {
  std::vector<Bytes> frames;
  OutstandingRequest record;
  RequestSender sender{record, *this};
  void SendFrame(const uint8_t* d, size_t n) override { frames.emplace_back(d, d + n); }
  void BroadcastFrame(const uint8_t* d, size_t n) override { frames.emplace_back(d, d + n); }
};

FakeLink::FakeLink() : builder_(std::make_unique<Builder>()) {}
FakeLink::~FakeLink() = default;

std::vector<Bytes> FakeLink::frames() const { return wire_; }

RequestId FakeLink::Add(Request r, Done done, bool isJob) {
  r.id = NextId();
  Track(r.id, std::move(done));
  // Recorded before the answer callback runs, so a callback that looks at the list of requests
  // finds this one in it.
  requests_.push_back(r);
  if (!r.frame.empty()) wire_.push_back(r.frame);
  std::optional<Completion> c;
  if (answer) {
    c = answer(r);
  } else {
    c = Completion{};
    // With no callback set, a read succeeds with as many zero registers as it asked for, so code
    // that indexes the result stays in range.
    if (r.kind == Kind::Read) c->registers.assign(r.count, 0);
  }
  if (!c) {
    held_.emplace_back(r.id, isJob);
    return r.id;
  }
  c->id = r.id;
  c->isJob = c->isJob || isJob;
  if (!r.frame.empty() && r.frame.size() > 1) c->function = r.frame[1];
  Deliver(*c);
  return r.id;
}

void FakeLink::Complete(RequestId id, Outcome outcome, std::vector<uint16_t> registers) {
  const auto it = std::find_if(held_.begin(), held_.end(), [id](const auto& h) { return h.first == id; });
  if (it == held_.end()) return;
  Completion c;
  c.id = id;
  c.outcome = outcome;
  c.isJob = it->second;
  c.registers = std::move(registers);
  // Removed before delivery, so a handler that completes the same id again finds nothing and
  // returns. The job flag was copied from the entry above, as the iterator is invalid from here
  // on.
  held_.erase(it);
  Deliver(c);
}

namespace {

FakeLink::Kind KindOf(Request::Kind k) {
  switch (k) {
    case Request::Kind::Read:
      return FakeLink::Kind::Read;
    case Request::Kind::Write:
      return FakeLink::Kind::Write;
    case Request::Kind::WriteBlock:
      return FakeLink::Kind::WriteBlock;
    case Request::Kind::WriteCoils:
      return FakeLink::Kind::WriteCoils;
    case Request::Kind::BroadcastRead:
      return FakeLink::Kind::BroadcastRead;
    case Request::Kind::BroadcastWrite:
      return FakeLink::Kind::BroadcastWrite;
    case Request::Kind::LuaText:
      return FakeLink::Kind::LuaText;
  }
  return FakeLink::Kind::Read;
}

}  // namespace

RequestId FakeLink::Submit(korvato::Request request, Lane lane, Done done) {
  Request r;
  r.kind = KindOf(request.kind);
  r.lane = lane;
  r.reg = request.start;
  r.count = request.count;
  r.values = request.values;
  // Coils come as packed bytes, not registers; each byte is widened to one value so that tests can
  // read them in the same field.
  if (request.kind == korvato::Request::Kind::WriteCoils) r.values.assign(request.bytes.begin(), request.bytes.end());
  builder_->frames.clear();
  SendRequest(request, builder_->sender);
  if (!builder_->frames.empty()) r.frame = builder_->frames.back();
  if (!holdReplies_) return Add(std::move(r), std::move(done), false);

  const RequestId id = r.id = NextId();
  Track(id, std::move(done));
  requests_.push_back(r);
  if (onWire_) {
    if (lane == Lane::InOrder) {
      inOrder_.push_back(std::move(r));
    } else {
      // The slot holds one waiting request, and a newer one pushes out the older, which ends as
      // Replaced. With A on the wire, B then C: B is replaced and C goes out after A.
      std::optional<Request> replaced = std::exchange(slot_, std::move(r));
      if (replaced) {
        Completion c;
        c.id = replaced->id;
        c.outcome = Outcome::Replaced;
        Deliver(c);
      }
    }
    return id;
  }
  PutOnWire(std::move(r));
  return id;
}

void FakeLink::PutOnWire(Request r) {
  if (r.frame.empty()) {
    // Too long to build: the link sends nothing and says so.
    Completion c;
    c.id = r.id;
    c.outcome = Outcome::Cancelled;
    Deliver(c);
    // Nothing went out, so no reply will come to move the queue on; the next request has to be
    // started here.
    SendNext();
    return;
  }
  wire_.push_back(r.frame);
  onWire_ = std::move(r);
}

void FakeLink::SendNext() {
  // A handler run by the delivery before this call may have submitted something that already took
  // the wire.
  if (onWire_) return;
  if (!inOrder_.empty()) {
    Request next = std::move(inOrder_.front());
    inOrder_.pop_front();
    PutOnWire(std::move(next));
  } else if (slot_) {
    PutOnWire(*std::exchange(slot_, std::nullopt));
  }
}

bool FakeLink::Reply(Outcome outcome, std::vector<uint16_t> registers) {
  if (!onWire_) return false;
  // The wire is freed before SendNext, which would otherwise return without sending.
  const Request done = *std::exchange(onWire_, std::nullopt);
  Completion c;
  c.id = done.id;
  c.outcome = outcome;
  c.function = done.frame.size() > 1 ? done.frame[1] : 0;
  if (outcome == Outcome::Answered && done.kind == Kind::Read && registers.empty()) registers.assign(done.count, 0);
  c.registers = std::move(registers);
  // The worker sends the next before the page hears of this one.
  SendNext();
  Deliver(c);
  return true;
}

RequestId FakeLink::PostSearch(Done done) { return Add({0, Kind::Search}, std::move(done), false); }

RequestId FakeLink::PostLuaImage(const QByteArray& image, uint16_t kind, Done done) {
  Request r{0, Kind::LuaImage};
  r.reg = kind;
  r.image = image;
  return Add(std::move(r), std::move(done), true);
}

RequestId FakeLink::PostFileTransfer(std::vector<FileEntry> entries, const QString& appDir, Done done) {
  Request r{0, Kind::FileTransfer};
  r.entries = std::move(entries);
  r.name = appDir;
  return Add(std::move(r), std::move(done), true);
}

RequestId FakeLink::PostReadback(uint32_t base, uint32_t total, const QString& appDir, Done done) {
  Request r{0, Kind::Readback};
  r.base = base;
  r.total = total;
  r.name = appDir;
  return Add(std::move(r), std::move(done), true);
}

RequestId FakeLink::StartUpgrade(const QByteArray& image, const QString& fileName, Done done) {
  Request r{0, Kind::Upgrade};
  r.image = image;
  r.name = fileName;
  return Add(std::move(r), std::move(done), true);
}

void FakeLink::OpenSerial(const QString& port) {
  serialPort = port;
  // The failure is announced first, and then the closed state, so a listener to the state signal
  // hears the outcome of either kind of attempt.
  if (openFailure) emit serialFailed(*openFailure);
  serialIsOpen = !openFailure;
  emit serialStateChanged(serialIsOpen);
}

void FakeLink::CloseSerial() {
  serialIsOpen = false;
  emit serialStateChanged(false);
}

}  // namespace korvato::test
