/*
 * Answers the requests sent to one simulated instrument. Handle and HandleBroadcast take the lock
 * and note the UDP sender, then Dispatch picks a handler by function code, which builds the reply
 * from the register model, the boot loader, the block writer or the target memory. Lua text is not
 * run here: it goes back to the caller as a callback in Outcome::after. The handlers read the
 * request at fixed offsets, so it has to be a whole frame on arrival.
 */
#include "instrument.h"

#include <arpa/inet.h>

#include <cstdio>

#include "base/ipv4.h"
#include "link/crc.h"
#include "link/limits.h"
#include "link/registers.h"
#include "replies.h"

namespace korvato::sim {
namespace {

// A host that is not an IPv4 literal counts as the loopback address.
uint32_t BaseAddress(const Options& o) { return ParseIpv4Value(o.udpHost).value_or(0x7F000001); }

// A register the table does not know is no system register; it is left to the model to judge.
bool IsSystemRegister(uint16_t reg) {
  const RegisterEntry* r = RegisterHolding(reg);
  return r && r->access == RegisterAccess::Command;
}

// One system register is enough to make the whole range count as system.
bool TouchesSystem(uint16_t start, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (IsSystemRegister(uint16_t(start + i))) return true;
  return false;
}

// The width counts digits without the "0x": 0x2A prints as "0x002A", or as "0x2A" with width 2.
std::string Hex(unsigned v, int width = 4) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%0*X", width, v);
  return b;
}

std::vector<uint16_t> Words(const Bytes& req, size_t at, size_t count) {
  std::vector<uint16_t> v(count);
  for (size_t i = 0; i < count; ++i) v[i] = GetU16(req.data() + at + 2 * i);
  return v;
}

}  // namespace

Instrument::Instrument(int index, const Options& options, const FsRoot& fs, const TargetMemory& memory, PrintSink& sink)
    : options_(options),
      fs_(fs),
      memory_(memory),
      sink_(sink),
      identity_(index, BaseAddress(options), options.udpPort),
      model_(identity_, options.calibGuard),
      boot_(options.firmwareOut),
      blocks_(fs) {
  model_.SetProbes(options.probes);
  // Made in the body, once all members exist, because the runner is given this instrument.
  lua_ = std::make_unique<LuaRunner>(*this, fs_, options.luaTimeoutMs);
}

// The runner refers to this instrument, so it is stopped before any member is destroyed.
Instrument::~Instrument() { StopLua(); }

void Instrument::StopLua() {
  if (lua_) lua_->Stop();
}

// A request over the pty has no UDP sender, so its prints go to whoever last sent a request over
// UDP.
PrintTarget Instrument::TargetFor(const Origin& origin) const {
  PrintTarget t;
  t.viaPty = origin.viaPty;
  t.requester = origin.viaPty ? lastUdpPeer_ : origin.peer.sin_addr;
  return t;
}

// The lock is released on return, so the caller runs Outcome::after without this hold on it.
Outcome Instrument::Handle(const Bytes& request, const Origin& origin) {
  std::lock_guard lock(mu_);
  if (!origin.viaPty) lastUdpPeer_ = origin.peer.sin_addr;
  return Dispatch(request, origin);
}

Outcome Instrument::Dispatch(const Bytes& req, const Origin& origin) {
  const uint8_t fn = req[1];
  Outcome out;
  out.summary = "fn=" + Hex(fn, 2);
  if (req.size() >= 6 && fn <= kFnWriteRegisters)
    out.summary += " start=" + Hex(GetU16(req.data() + 2)) + " n=" + std::to_string(GetU16(req.data() + 4));
  // The boot loader knows only its own registers and the firmware records.
  const bool boot = boot_.Active();
  switch (fn) {
    case kFnReadRegisters:
      out.replies.push_back(ReadHolding(req));
      break;
    case kFnWriteRegister:
      // A capture waiting for its trigger answers no capture request, as the
      // instrument holds it until there is a capture to read.
      if (!boot && req.size() >= 6 && GetU16(req.data() + 2) == DSO_CAPTURE_REQ && model_.WaitingForTrigger()) break;
      out.replies.push_back(WriteSingle(req));
      break;
    case kFnWriteRegisters:
      out.replies.push_back(WriteMultiple(req));
      break;
    case kFnReadCoils:
      out.replies.push_back(boot ? reply::Exception(fn, kIllegalFunction) : ReadCoils(req));
      break;
    case kFnWriteCoil:
      out.replies.push_back(boot ? reply::Exception(fn, kIllegalFunction) : WriteCoil(req));
      break;
    case kFnWriteCoils:
      out.replies.push_back(boot ? reply::Exception(fn, kIllegalFunction) : WriteCoilsReq(req));
      break;
    case kFnBlockWrite:
    case kFnLuaCommand:
      if (boot) {
        out.replies.push_back(reply::Exception(fn, kIllegalFunction));
      } else {
        // These handlers give only the tail of the summary, so the function code is put in front
        // here.
        Outcome o = fn == kFnBlockWrite ? BlockWrite(req, origin) : LuaCommand(req, origin);
        o.summary = out.summary + o.summary;
        return o;
      }
      break;
    case kFnMemoryRead:
      out.replies.push_back(boot ? reply::Exception(fn, kIllegalFunction) : MemoryRead(req));
      break;
    case kFnFileRecord:
      // The reverse of the other cases: firmware records are taken only while the boot loader is
      // active.
      out.replies.push_back(boot ? FileRecord(req) : reply::Exception(fn, kIllegalFunction));
      break;
    default:
      out.replies.push_back(reply::Exception(fn, kIllegalFunction));
      break;
  }
  return out;
}

Bytes Instrument::ReadHolding(const Bytes& req) {
  const uint16_t start = GetU16(req.data() + 2), count = GetU16(req.data() + 4);
  std::vector<uint16_t> values;
  // Tells a client which mode the instrument is in: 1 in the boot loader, else 0. It has to come
  // first, as the boot loader refuses every other read.
  if (start == UPG_PROBE && count == 1) {
    const uint16_t probe = boot_.Active() ? 1 : 0;
    return reply::ReadRegisters(req[1], std::span<const uint16_t>(&probe, 1));
  }
  if (boot_.Active() || TouchesSystem(start, count)) return reply::Exception(req[1], kIllegalAddress);
  uint8_t code = model_.Read(start, count, values);
  return code ? reply::Exception(req[1], code) : reply::ReadRegisters(req[1], values);
}

// System registers go to WriteSystem in either mode, as it checks the mode itself; the others are
// refused while the boot loader is active.
Bytes Instrument::WriteSingle(const Bytes& req) {
  const uint16_t reg = GetU16(req.data() + 2), value = GetU16(req.data() + 4);
  uint8_t code;
  if (IsSystemRegister(reg))
    code = WriteSystem(reg, std::span<const uint16_t>(&value, 1));
  else
    code = boot_.Active() ? uint8_t(kIllegalAddress) : model_.Write(reg, std::span<const uint16_t>(&value, 1));
  // The echo covers six bytes: unit address, function, register and value.
  return code ? reply::Exception(req[1], code) : reply::Echo(req, 6);
}

Bytes Instrument::WriteMultiple(const Bytes& req) {
  const uint16_t start = GetU16(req.data() + 2), count = GetU16(req.data() + 4);
  // The values start at byte 7, after the byte count at 6.
  const std::vector<uint16_t> values = Words(req, 7, count);
  uint8_t code;
  // A range that mixes system and ordinary registers goes to WriteSystem whole and is refused
  // there, so no part of it reaches the model.
  if (TouchesSystem(start, count))
    code = WriteSystem(start, values);
  else
    code = boot_.Active() ? uint8_t(kIllegalAddress) : model_.Write(start, values);
  return code ? reply::Exception(req[1], code) : reply::Echo(req, 6);
}

// Handles the registers that act when written. The file information may come whole or in part: two
// values at UPG_FILE_INFO + 3 set only the size. The upgrade registers give kDeviceFailure outside
// the boot loader.
uint8_t Instrument::WriteSystem(uint16_t reg, std::span<const uint16_t> values) {
  // The file information is the one block here; the rest are single registers.
  if (reg >= UPG_FILE_INFO && reg + values.size() <= UPG_FILE_INFO + 5u)
    return boot_.Active() ? boot_.WriteFileInfo(uint16_t(reg - UPG_FILE_INFO), values) : uint8_t(kDeviceFailure);
  if (values.size() != 1) return kIllegalAddress;
  const uint16_t v = values[0];
  switch (reg) {
    case SYS_CMD:
      // Works in both modes, and so is also the way out of the boot loader without a commit; the
      // image gathered so far is not written out.
      if (v == kSysCmdReset) {
        boot_.Leave();
        model_.Reset();
        lua_->Restart();
        sink_.Log("system: reset");
        return kOk;
      }
      // Sent again inside the boot loader, this starts over with a blank image and no sector
      // erased.
      if (v == kSysCmdEnterBoot) {
        boot_.Enter();
        sink_.Log("system: boot loader");
        return kOk;
      }
      return kIllegalValue;
    case UPG_ERASE_SECTOR:
      return boot_.Active() ? boot_.Erase(v) : uint8_t(kDeviceFailure);
    case UPG_COMMIT: {
      if (!boot_.Active()) return kDeviceFailure;
      if (v != 1) return kIllegalValue;
      uint8_t code = boot_.Commit();
      // After a failed commit the boot loader stays active with its image, so the client can send
      // the commit again.
      if (code == kOk) {
        identity_.BumpFirmwareVersion();
        model_.Reset();
        sink_.Log("system: firmware of " + std::to_string(boot_.ImageSize()) + " bytes committed");
      }
      return code;
    }
    default:
      return kIllegalAddress;
  }
}

Bytes Instrument::ReadCoils(const Bytes& req) {
  std::vector<bool> levels;
  uint8_t code = model_.ReadCoils(GetU16(req.data() + 2), GetU16(req.data() + 4), levels);
  return code ? reply::Exception(req[1], code) : reply::Coils(req[1], levels);
}

Bytes Instrument::WriteCoil(const Bytes& req) {
  const uint16_t v = GetU16(req.data() + 4);
  // Modbus knows just these two values for a single coil, on and off.
  if (v != 0xFF00 && v != 0x0000) return reply::Exception(req[1], kIllegalValue);
  const bool level = v == 0xFF00;
  uint8_t code = model_.WriteCoils(GetU16(req.data() + 2), std::span<const bool>(&level, 1));
  return code ? reply::Exception(req[1], code) : reply::Echo(req, 6);
}

Bytes Instrument::WriteCoilsReq(const Bytes& req) {
  const uint16_t count = GetU16(req.data() + 4);
  // A plain array, because std::vector<bool> packs its bits and cannot be viewed as a span of
  // bool.
  std::unique_ptr<bool[]> levels(new bool[count]);
  // Coils are packed lowest bit first from byte 7: coil 10 of the request is bit 2 of byte 8.
  for (uint16_t i = 0; i < count; ++i) levels[i] = (req[7 + i / 8] >> (i % 8)) & 1;
  uint8_t code = model_.WriteCoils(GetU16(req.data() + 2), std::span<const bool>(levels.get(), count));
  return code ? reply::Exception(req[1], code) : reply::Echo(req, 6);
}

// The header has the kind at byte 2, the total at 4, the offset at 8 and the length at 12, with
// the data from 16. A refused chunk gets a normal reply with that result byte, not an exception.
Outcome Instrument::BlockWrite(const Bytes& req, const Origin& origin) {
  const uint16_t kind = GetU16(req.data() + 2);
  const uint32_t total = GetU32(req.data() + 4), offset = GetU32(req.data() + 8), length = GetU32(req.data() + 12);
  std::optional<LuaImage> lua;
  const uint8_t result = blocks_.Take(kind, total, offset, std::span<const uint8_t>(req.data() + 16, length), lua);
  Outcome out;
  out.summary = " kind=" + std::to_string(kind) + " total=" + std::to_string(total) +
                " offset=" + std::to_string(offset) + " len=" + std::to_string(length) +
                " result=" + std::to_string(result);
  out.replies.push_back(reply::BlockWrite(kind, result, offset));
  if (lua) {
    // A stored program is loaded too, so that command lines can call what it defines.
    const std::string name = lua->run ? "=program" : std::string("@") + kStoredProgramPath;
    // Worked out now, under the lock, since another request may change lastUdpPeer_ before the
    // callback runs.
    PrintTarget target = TargetFor(origin);
    auto text = std::make_shared<Bytes>(std::move(lua->text));
    // Copies of the callback share one text, and running it moves that text out, so it is good for
    // one run.
    out.after = [this, text, name, target] { lua_->Submit(std::move(*text), name, target); };
  }
  return out;
}

Outcome Instrument::LuaCommand(const Bytes& req, const Origin& origin) {
  const uint16_t length = GetU16(req.data() + 2);
  Outcome out;
  out.summary = " len=" + std::to_string(length);
  // The reply is made before the text is run, so it says nothing about whether the Lua code works.
  out.replies.push_back(reply::LuaCommand());
  auto text = std::make_shared<Bytes>(req.begin() + 4, req.begin() + 4 + length);
  PrintTarget target = TargetFor(origin);
  // In Lua's convention a chunk name led by "=" is shown as it stands, while "@" marks a file
  // name.
  out.after = [this, text, target] { lua_->Submit(std::move(*text), "=command", target); };
  return out;
}

Bytes Instrument::MemoryRead(const Bytes& req) {
  const uint16_t sub = GetU16(req.data() + 2);
  const uint32_t address = GetU32(req.data() + 4), count = GetU32(req.data() + 8);
  if (sub != 0) return reply::Exception(req[1], kIllegalFunction);
  // Checked before the buffer is made, so a request cannot ask for more than kMaxMemoryRead bytes.
  if (count == 0 || count > kMaxMemoryRead) return reply::Exception(req[1], kIllegalValue);
  Bytes data(count);
  // The address is 32 bits wide, so a read past 0xFFFFFFFF goes on at 0.
  for (uint32_t i = 0; i < count; ++i) data[i] = memory_.At(address + i);
  return reply::MemoryRead(address, data);
}

Bytes Instrument::FileRecord(const Bytes& req) {
  // These header fields have to hold exactly these values; what varies is the record number, the
  // length and the payload.
  if (req[2] != 0x0C || req[3] != 0x06 || GetU16(req.data() + 4) != 0x0001)
    return reply::Exception(req[1], kIllegalValue);
  const uint16_t record = GetU16(req.data() + 6), length = GetU16(req.data() + 8);
  uint8_t code = boot_.Record(record, length, req.data() + 10);
  // An accepted record is answered with the whole request, not just its first six bytes.
  return code ? reply::Exception(req[1], code) : req;
}

// An instrument that is not meant gives no reply and keeps its last UDP peer. One that is meant
// puts its MAC before the reply, so the sender can tell which instrument answered.
std::optional<Bytes> Instrument::HandleBroadcast(const MacPrefix& prefix, const Bytes& frame, const Origin& origin) {
  std::lock_guard lock(mu_);
  if (!identity_.Matches(prefix)) return std::nullopt;
  lastUdpPeer_ = origin.peer.sin_addr;
  Bytes r = Dispatch(frame, origin).replies.front();
  const MacPrefix mac = identity_.Mac();
  r.insert(r.begin(), mac.begin(), mac.end());
  return r;
}

// Prints go out as a datagram in either case; a request from the pty gets them on the serial side
// as well. No lock is taken here.
void Instrument::Print(const PrintTarget& target, const std::string& bytes) {
  sink_.PrintDatagram(target.requester, bytes);
  if (target.viaPty) sink_.PrintSerial(bytes);
}

// Goes straight to the model, without the system register check of ReadHolding. On failure `value`
// is left as it was.
bool Instrument::ReadRegister(uint16_t reg, uint16_t& value) {
  std::lock_guard lock(mu_);
  std::vector<uint16_t> v;
  if (model_.Read(reg, 1, v) != kOk) return false;
  value = v[0];
  return true;
}

// Does not pass through WriteSystem, so neither a reset nor the boot loader is started from here.
bool Instrument::WriteRegister(uint16_t reg, uint16_t value) {
  std::lock_guard lock(mu_);
  return model_.Write(reg, std::span<const uint16_t>(&value, 1)) == kOk;
}

bool Instrument::WriteCoil(uint16_t coil, bool level) {
  std::lock_guard lock(mu_);
  return model_.WriteCoils(coil, std::span<const bool>(&level, 1)) == kOk;
}

}  // namespace korvato::sim
