#pragma once
// A request to the instrument as a plain value: built on any thread (by the
// pages, the command line, the block functions of instrument_blocks.h),
// submitted with a lane, and put on the wire on the link thread, where the
// sender records what its reply must match. Every submission ends in exactly
// one Completion.
#include <cstdint>
#include <span>
#include <vector>

#include "frame.h"
#include "registers.h"

namespace korvato {

class RequestSender;

// The wait for a reply when the request names none: the mailbox's, and the
// in-order lane's, which keeps the worker's cycle from stalling long on a
// lost reply.
inline constexpr uint32_t kMailboxReplyMs = 1000;
inline constexpr uint32_t kInOrderReplyMs = 100;

// How a request waits for its turn on the wire.
enum class Lane : uint8_t {
  // The single slot the worker takes when idle: a later post before the
  // worker took this one replaces it (Outcome::Replaced). For values where
  // only the latest matters.
  Mailbox,
  // A queue: each request goes once the one before it has completed, so
  // none is lost and the wire keeps the order of submission.
  InOrder,
};

struct Request {
  enum class Kind : uint8_t { Read, Write, WriteBlock, WriteCoils, BroadcastRead, BroadcastWrite, LuaText };

  Kind kind = Kind::Read;
  uint16_t start = 0;            // register or first coil
  uint16_t count = 0;            // registers or coils
  std::vector<uint16_t> values;  // a single write's value; a block's registers
  std::vector<uint8_t> bytes;    // coil bytes, low coil first; Lua text (code page 936)
  MacPrefix mac = kEveryInstrument;
  // The wait for its reply; 0: the link's own (the lane's default, or the
  // host's configured time-out).
  uint32_t timeoutMs = 0;

  // Function code of the frame, which its reply carries too.
  uint8_t function() const;

  static Request Read(uint16_t start, uint16_t count);
  static Request Read(const RegisterBlock& block) { return Read(block.start, block.count); }
  static Request Write(uint16_t reg, uint16_t value);
  // At most kMailboxValues registers; more are cut off.
  static Request WriteBlock(uint16_t start, std::span<const uint16_t> values);
  // Exactly the block's registers: missing values are 0, extra ones cut off.
  static Request WriteBlock(const RegisterBlock& block, std::span<const uint16_t> values);
  // Never more coils than the bytes hold.
  static Request WriteCoils(uint16_t start, uint16_t count, std::span<const uint8_t> coilBytes);
  // To the instruments whose MAC starts with `mac` (kEveryInstrument: all).
  static Request BroadcastRead(const MacPrefix& mac, const RegisterBlock& block);
  static Request BroadcastWrite(const MacPrefix& mac, const RegisterBlock& block, std::span<const uint16_t> values);
  // A Lua text to run; longer than kMaxBlockData it is not sent (Cancelled).
  static Request LuaText(std::span<const uint8_t> text);

  bool operator==(const Request&) const = default;
};

// On the link thread: the request's frame through the sender, which fills the
// outstanding-request record. A request too long to build is not counted as
// sent (see RequestSender::requests()).
void SendRequest(const Request& r, RequestSender& sender);

}  // namespace korvato
