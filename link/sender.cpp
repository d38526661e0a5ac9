#include "sender.h"

#include <algorithm>

namespace korvato {

// A new request: the answer of the previous one no longer counts.
void RequestSender::Clear(const Bytes& f) {
  record_.replyFlag = 0;
  record_.exception = false;
  record_.exceptionCode = 0;
  record_.function = f.size() > 1 ? f[1] : 0;
  record_.reply.clear();
}

void RequestSender::Unicast(const Bytes& f) {
  ++requests_;
  Clear(f);
  if (!f.empty()) transport_.SendFrame(f.data(), f.size());
}

void RequestSender::Broadcast(const Bytes& f) {
  ++requests_;
  Clear(f);
  record_.function = f.size() > kMacPrefix + 1 ? f[kMacPrefix + 1] : 0;
  if (!f.empty()) transport_.BroadcastFrame(f.data(), f.size());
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
  Unicast(frame::ReadRegisters(start, count));
}

void RequestSender::SendWriteRegister(uint16_t reg, uint16_t value) {
  record_.start = reg;
  record_.single = value;
  Unicast(frame::WriteRegister(reg, value));
}

void RequestSender::SendWriteRegisters(uint16_t start, uint16_t count, const uint16_t* values) {
  RecordValues(start, count, values);
  Unicast(frame::WriteRegisters(start, {values, count}));
}

void RequestSender::SendWriteCoils(uint16_t start, uint16_t count, const uint8_t* coilBytes) {
  const size_t m = (size_t(count) + 7) / 8;
  record_.start = start;
  record_.count = count;
  for (size_t i = 0; i < std::min(m, record_.values.size()); ++i) record_.values[i] = coilBytes[i];
  Unicast(frame::WriteCoils(start, count, {coilBytes, m}));
}

void RequestSender::BroadcastReadRegisters(const MacPrefix& prefix, uint16_t start, uint16_t count) {
  record_.start = start;
  record_.count = count;
  Broadcast(frame::BroadcastReadRegisters(prefix, start, count));
}

void RequestSender::BroadcastWriteRegisters(const MacPrefix& prefix, uint16_t start, uint16_t count,
                                            const uint16_t* values) {
  RecordValues(start, count, values);
  Broadcast(frame::BroadcastWriteRegisters(prefix, start, {values, count}));
}

void RequestSender::SendBlockWrite(uint16_t kind, uint32_t total, uint32_t offset, uint32_t length,
                                   const uint8_t* data) {
  record_.replyFlag = 0;
  if (length > kMaxBlockData) return;
  Unicast(frame::BlockWrite(kind, total, offset, {data, length}));
}

void RequestSender::SendLuaCommand(const uint8_t* text, uint32_t length) {
  record_.replyFlag = 0;
  if (length > kMaxBlockData) return;
  Unicast(frame::LuaCommand({text, length}));
}

void RequestSender::SendMemoryRead(uint32_t address, uint32_t length) { Unicast(frame::MemoryRead(address, length)); }

void RequestSender::SendFileRecord(uint16_t record, uint16_t length, const uint8_t* data) {
  Unicast(frame::FileRecord(record, length, {data, std::min<size_t>(length, kFileRecordPayload)}));
}

}  // namespace korvato
