#include "fake_link.h"

#include <algorithm>

namespace korvato::test {

FakeLink::FakeLink() = default;

Bytes FakeLink::Build(const std::function<void(RequestSender&)>& send) {
  recorder_.frames.clear();
  send(sender_);
  return recorder_.frames.empty() ? Bytes() : recorder_.frames.back();
}

std::vector<Bytes> FakeLink::frames() const {
  std::vector<Bytes> out;
  for (const Request& r : requests_)
    if (!r.frame.empty()) out.push_back(r.frame);
  return out;
}

RequestId FakeLink::Add(Request r, Done done, bool isJob) {
  r.id = NextId();
  Track(r.id, std::move(done));
  requests_.push_back(r);
  std::optional<Completion> c;
  if (answer) {
    c = answer(r);
  } else {
    c = Completion{};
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
  held_.erase(it);
  Deliver(c);
}

RequestId FakeLink::PostRead(uint16_t reg, uint16_t count, Done done) {
  Request r{0, Kind::Read, reg, count};
  r.frame = Build([&](RequestSender& s) { s.SendReadRegisters(reg, count); });
  return Add(std::move(r), std::move(done), false);
}

RequestId FakeLink::PostWrite(uint16_t reg, uint16_t value, Done done) {
  Request r{0, Kind::Write, reg, 1, {value}};
  r.frame = Build([&](RequestSender& s) { s.SendWriteRegister(reg, value); });
  return Add(std::move(r), std::move(done), false);
}

RequestId FakeLink::PostWriteBlock(uint16_t reg, std::span<const uint16_t> values, Done done) {
  Request r{0, Kind::WriteBlock, reg, uint16_t(values.size()), {values.begin(), values.end()}};
  r.frame = Build([&](RequestSender& s) { s.SendWriteRegisters(reg, uint16_t(values.size()), values.data()); });
  return Add(std::move(r), std::move(done), false);
}

RequestId FakeLink::PostWriteCoils(uint16_t reg, uint16_t count, std::span<const uint8_t> coilBytes, Done done) {
  Request r{0, Kind::WriteCoils, reg, count, {coilBytes.begin(), coilBytes.end()}};
  r.frame = Build([&](RequestSender& s) { s.SendWriteCoils(reg, count, coilBytes.data()); });
  return Add(std::move(r), std::move(done), false);
}

RequestId FakeLink::PostSearch(Done done) { return Add({0, Kind::Search}, std::move(done), false); }

RequestId FakeLink::SendNow(ImmediateSend send, Done done, uint32_t) {
  Request r{0, Kind::Immediate};
  r.frame = Build(send);
  return Add(std::move(r), std::move(done), false);
}

RequestId FakeLink::PostLuaImage(const QByteArray& image, uint16_t kind, Done done) {
  Request r{0, Kind::LuaImage, kind};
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
  if (openFailure) emit serialFailed(*openFailure);
  serialIsOpen = !openFailure;
  emit serialStateChanged(serialIsOpen);
}

void FakeLink::CloseSerial() {
  serialIsOpen = false;
  emit serialStateChanged(false);
}

}  // namespace korvato::test
