#pragma once
// What the answer to the request in flight must carry, and the test a
// received frame passes or fails against it. A frame that fails is not that
// request's answer (a stranger's, a late one, another request's) and must
// not complete it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace korvato {

// The fields the instrument echoes, by function code.
enum class Echo : uint8_t {
  None,           // 0x65: nothing but the function code
  RegisterValue,  // 0x06: register and value
  RegisterCount,  // 0x0F, 0x10: first register (or coil) and count
  ByteCount,      // 0x03: byte count (its low 8 bits) and the frame's length
  Offset,         // 0x64: the block's offset field
  Address,        // 0x66: the read's address
  Record,         // 0x15: the record number
};

struct ReplyExpectation {
  bool waiting = false;  // a request is out and its answer has not come
  bool search = false;   // a search runs: its records are the only answers
  uint8_t function = 0;
  Echo echo = Echo::None;
  uint32_t first = 0;   // register, offset, address or record number
  uint32_t second = 0;  // value or count of a write, data bytes of a read
};

// Why a frame was not taken, with what it carried and what was awaited.
struct ReplyMismatch {
  enum Kind : uint8_t {
    NothingWaits,
    Function,
    Register,
    Value,
    Count,
    ByteCount,
    Length,
    Offset,
    Address,
    Record,
    TooShort,
    SearchRecords,  // search records while no search runs
    NotARecord,     // a plain frame while a search runs
    Crc,            // the awaited answer, damaged: its CRC fails
  };
  Kind kind = NothingWaits;
  uint32_t got = 0;
  uint32_t want = 0;
};

// Empty when `frame` (address, function code … CRC, `length` bytes, CRC
// already checked) is the awaited answer or its exception reply.
std::optional<ReplyMismatch> MatchReply(const ReplyExpectation& expected, const uint8_t* frame, size_t length);

// "offset 1024, waiting for 2048" and the like, for the wire trace.
std::string Describe(const ReplyMismatch& m);

}  // namespace korvato
