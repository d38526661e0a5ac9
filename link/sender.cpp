#include "sender.h"

#include <algorithm>

namespace korvato {

// A new request: the answer of the previous one no longer counts, only the
// one that echoes what this request fixes.
void RequestSender::Clear(const Bytes& f, uint8_t function, ReplyExpectation expect) {
  record_.replyFlag = 0;
  record_.damaged = false;
  record_.exception = false;
  record_.exceptionCode = 0;
  record_.function = function;
  record_.reply.clear();
  expect.waiting = !f.empty();
  expect.function = function;
  record_.expect = expect;
}

void RequestSender::Unicast(const Bytes& f, Echo echo, uint32_t first, uint32_t second) {
  ++requests_;
  Clear(f, f.size() > 1 ? f[1] : 0, {.echo = echo, .first = first, .second = second});
  if (!f.empty()) transport_.SendFrame(f.data(), f.size());
}

void RequestSender::Broadcast(const Bytes& f, Echo echo, uint32_t first, uint32_t second, bool search) {
  ++requests_;
  Clear(f, f.size() > kMacPrefix + 1 ? f[kMacPrefix + 1] : 0,
        {.search = search, .echo = echo, .first = first, .second = second});
  if (!f.empty()) transport_.BroadcastFrame(f.data(), f.size());
}

// A request too long to build: nothing is on its way, so nothing may answer.
void RequestSender::NothingSent() {
  record_.replyFlag = 0;
  record_.damaged = false;
  record_.exception = false;
  record_.expect = {};
}

void RequestSender::RecordValues(uint16_t start, uint16_t count, const uint16_t* values) {
  record_.start = start;
  record_.count = count;
  if (values != record_.values.data())
    std::copy_n(values, std::min<size_t>(count, record_.values.size()), record_.values.begin());
}

void RequestSender::SendReadRegisters(uint16_t start, uint16_t count) {
  record_.start = start;
  record_.count = count;
  Unicast(frame::ReadRegisters(start, count), Echo::ByteCount, start, 2u * count);
}

void RequestSender::SendWriteRegister(uint16_t reg, uint16_t value) {
  record_.start = reg;
  record_.single = value;
  Unicast(frame::WriteRegister(reg, value), Echo::RegisterValue, reg, value);
}

void RequestSender::SendWriteRegisters(uint16_t start, uint16_t count, const uint16_t* values) {
  RecordValues(start, count, values);
  Unicast(frame::WriteRegisters(start, {values, count}), Echo::RegisterCount, start, count);
}

void RequestSender::SendWriteCoils(uint16_t start, uint16_t count, const uint8_t* coilBytes) {
  const size_t m = (size_t(count) + 7) / 8;
  record_.start = start;
  record_.count = count;
  for (size_t i = 0; i < std::min(m, record_.values.size()); ++i) record_.values[i] = coilBytes[i];
  Unicast(frame::WriteCoils(start, count, {coilBytes, m}), Echo::RegisterCount, start, count);
}

// The only broadcast read is the search: every instrument answers it.
void RequestSender::BroadcastReadRegisters(const MacPrefix& prefix, uint16_t start, uint16_t count) {
  record_.start = start;
  record_.count = count;
  Broadcast(frame::BroadcastReadRegisters(prefix, start, count), Echo::ByteCount, start, 2u * count, true);
}

void RequestSender::BroadcastWriteRegisters(const MacPrefix& prefix, uint16_t start, uint16_t count,
                                            const uint16_t* values) {
  RecordValues(start, count, values);
  Broadcast(frame::BroadcastWriteRegisters(prefix, start, {values, count}), Echo::RegisterCount, start, count, false);
}

void RequestSender::SendBlockWrite(uint16_t kind, uint32_t total, uint32_t offset, uint32_t length,
                                   const uint8_t* data) {
  if (length > kMaxBlockData) return NothingSent();
  Unicast(frame::BlockWrite(kind, total, offset, {data, length}), Echo::Offset, offset);
}

void RequestSender::SendLuaCommand(const uint8_t* text, uint32_t length) {
  if (length > kMaxBlockData) return NothingSent();
  Unicast(frame::LuaCommand({text, length}), Echo::None);
}

void RequestSender::SendMemoryRead(uint32_t address, uint32_t length) {
  Unicast(frame::MemoryRead(address, length), Echo::Address, address);
}

void RequestSender::SendFileRecord(uint16_t record, uint16_t length, const uint8_t* data) {
  Unicast(frame::FileRecord(record, length, {data, std::min<size_t>(length, kFileRecordPayload)}), Echo::Record,
          record);
}

}  // namespace korvato
