#include "request.h"

#include <algorithm>

#include "limits.h"
#include "sender.h"

namespace korvato {

uint8_t Request::function() const {
  switch (kind) {
    case Kind::Read:
    case Kind::BroadcastRead:
      return kFnReadRegisters;
    case Kind::Write:
      return kFnWriteRegister;
    case Kind::WriteBlock:
    case Kind::BroadcastWrite:
      return kFnWriteRegisters;
    case Kind::WriteCoils:
      return kFnWriteCoils;
    case Kind::LuaText:
      return kFnLuaCommand;
  }
  return 0;
}

Request Request::Read(uint16_t start, uint16_t count) {
  Request r;
  r.kind = Kind::Read;
  r.start = start;
  r.count = count;
  return r;
}

Request Request::Write(uint16_t reg, uint16_t value) {
  Request r;
  r.kind = Kind::Write;
  r.start = reg;
  r.count = 1;
  r.values = {value};
  return r;
}

Request Request::WriteBlock(uint16_t start, std::span<const uint16_t> values) {
  Request r;
  r.kind = Kind::WriteBlock;
  r.start = start;
  r.values.assign(values.begin(), values.begin() + std::min(values.size(), kMailboxValues));
  r.count = uint16_t(r.values.size());
  return r;
}

Request Request::WriteBlock(const RegisterBlock& block, std::span<const uint16_t> values) {
  Request r = WriteBlock(block.start, values.first(std::min<size_t>(values.size(), block.count)));
  r.values.resize(std::min<size_t>(block.count, kMailboxValues), 0);
  r.count = uint16_t(r.values.size());
  return r;
}

Request Request::WriteCoils(uint16_t start, uint16_t count, std::span<const uint8_t> coilBytes) {
  Request r;
  r.kind = Kind::WriteCoils;
  r.start = start;
  r.count = uint16_t(std::min<size_t>({count, coilBytes.size() * 8, kMailboxValues * 8}));
  r.bytes.assign(coilBytes.begin(), coilBytes.begin() + (size_t(r.count) + 7) / 8);
  return r;
}

Request Request::BroadcastRead(const MacPrefix& mac, const RegisterBlock& block) {
  Request r = Read(block);
  r.kind = Kind::BroadcastRead;
  r.mac = mac;
  return r;
}

Request Request::BroadcastWrite(const MacPrefix& mac, const RegisterBlock& block, std::span<const uint16_t> values) {
  Request r = WriteBlock(block, values);
  r.kind = Kind::BroadcastWrite;
  r.mac = mac;
  return r;
}

Request Request::LuaText(std::span<const uint8_t> text) {
  Request r;
  r.kind = Kind::LuaText;
  r.bytes.assign(text.begin(), text.end());
  return r;
}

void SendRequest(const Request& r, RequestSender& sender) {
  // Values a hand-built request lacks are sent as 0, never read past its end.
  std::vector<uint16_t> padded;
  auto values = [&](size_t n) -> const uint16_t* {
    if (r.values.size() >= n) return r.values.data();
    padded = r.values;
    padded.resize(n, 0);
    return padded.data();
  };
  switch (r.kind) {
    case Request::Kind::Read:
      sender.SendReadRegisters(r.start, r.count);
      break;
    case Request::Kind::Write:
      sender.SendWriteRegister(r.start, r.values.empty() ? 0 : r.values.front());
      break;
    case Request::Kind::WriteBlock:
      sender.SendWriteRegisters(r.start, r.count, values(r.count));
      break;
    case Request::Kind::WriteCoils: {
      std::vector<uint8_t> bytes(r.bytes);
      bytes.resize((size_t(r.count) + 7) / 8, 0);
      sender.SendWriteCoils(r.start, r.count, bytes.data());
      break;
    }
    case Request::Kind::BroadcastRead:
      sender.BroadcastReadRegisters(r.mac, r.start, r.count);
      break;
    case Request::Kind::BroadcastWrite:
      sender.BroadcastWriteRegisters(r.mac, r.start, r.count, values(r.count));
      break;
    case Request::Kind::LuaText:
      sender.SendLuaCommand(r.bytes.data(), uint32_t(std::min<size_t>(r.bytes.size(), UINT32_MAX)));
      break;
  }
}

}  // namespace korvato
