/*
 * Decides whether a frame answers the request in flight and puts a refusal into words. MatchReply
 * tests from general to specific: something waits, the function code fits, the frame is long
 * enough, the echoed fields agree. An empty result means a match; otherwise the first difference
 * comes back with the value got and the value wanted, which Describe turns into text. The slave
 * address and the CRC are not looked at here, and the expectation is left unchanged.
 */
#include "reply_match.h"

#include <cstdio>

#include "bytes.h"

namespace korvato {
namespace {

ReplyMismatch Mismatch(ReplyMismatch::Kind kind, uint32_t got, uint32_t want) { return {kind, got, want}; }

// Smallest frame that carries the echo of `echo`: its fields and the CRC.
size_t EchoLength(Echo echo) {
  // The lengths include the address byte, the function code and two CRC bytes. An offset, for
  // example, ends at byte 10, so its frame needs 12.
  switch (echo) {
    case Echo::RegisterValue:
    case Echo::RegisterCount:
      return 8;
    case Echo::ByteCount:
      return 5;
    case Echo::Offset:
      return 12;
    case Echo::Address:
      return 15;
    case Echo::Record:
      return 10;
    case Echo::None:
      break;
  }
  return 4;
}

}  // namespace

std::optional<ReplyMismatch> MatchReply(const ReplyExpectation& e, const uint8_t* f, size_t length) {
  if (!e.waiting) return Mismatch(ReplyMismatch::NothingWaits, 0, 0);
  // Read before any length check, so the caller must pass at least two bytes. A set top bit marks
  // an exception: 0x83 answers a request with function 0x03 and counts as a match, without the
  // echo checks below.
  const uint8_t fn = f[1];
  // An exception reply carries only the function code and the reason.
  if (fn & 0x80)
    return (fn & 0x7F) == e.function ? std::nullopt : std::optional(Mismatch(ReplyMismatch::Function, fn, e.function));
  if (fn != e.function) return Mismatch(ReplyMismatch::Function, fn, e.function);
  // Has to precede the switch, which reads fields at fixed positions. The wanted length stays 0
  // because the text for this case names only the length received.
  if (length < EchoLength(e.echo)) return Mismatch(ReplyMismatch::TooShort, uint32_t(length), 0);
  switch (e.echo) {
    case Echo::None:
      break;
    case Echo::RegisterValue:
    case Echo::RegisterCount: {
      const uint16_t reg = GetU16(f + 2), word = GetU16(f + 4);
      if (reg != e.first) return Mismatch(ReplyMismatch::Register, reg, e.first);
      // Both echoes have the same layout; the kind only decides whether the text shows the word as
      // a hex value or as a decimal count.
      if (word != e.second)
        return Mismatch(e.echo == Echo::RegisterValue ? ReplyMismatch::Value : ReplyMismatch::Count, word, e.second);
      break;
    }
    case Echo::ByteCount:
      // Long reads carry only the low 8 bits of their byte count.
      if (f[2] != uint8_t(e.second)) return Mismatch(ReplyMismatch::ByteCount, f[2], e.second & 0xFF);
      // The low byte alone is ambiguous: 512 and 1024 data bytes both give 0. The frame length
      // tells them apart, 517 against 1029.
      if (length != 5 + size_t(e.second)) return Mismatch(ReplyMismatch::Length, uint32_t(length), 5 + e.second);
      break;
    case Echo::Offset:
      if (GetU32(f + 6) != e.first) return Mismatch(ReplyMismatch::Offset, GetU32(f + 6), e.first);
      break;
    case Echo::Address:
      if (GetU32(f + 4) != e.first) return Mismatch(ReplyMismatch::Address, GetU32(f + 4), e.first);
      break;
    case Echo::Record:
      if (GetU16(f + 6) != e.first) return Mismatch(ReplyMismatch::Record, GetU16(f + 6), e.first);
      break;
  }
  return std::nullopt;
}

std::string Describe(const ReplyMismatch& m) {
  auto hex = [](uint32_t v, int digits) {
    char b[16];
    // The digits are a minimum width, so 3 with two digits prints 0x03 and a wider value is not
    // cut. Eight digits with the prefix and the terminator take 11 of the 16 bytes.
    std::snprintf(b, sizeof b, "0x%0*X", digits, v);
    return std::string(b);
  };
  auto said = [&m](const std::string& got, const std::string& want) { return got + ", waiting for " + want; };
  const std::string got = std::to_string(m.got), want = std::to_string(m.want);
  switch (m.kind) {
    case ReplyMismatch::NothingWaits:
      return "no request waits for it";
    case ReplyMismatch::SearchRecords:
      return "search records, no search running";
    case ReplyMismatch::NotARecord:
      return "not a search record, a search runs";
    case ReplyMismatch::Crc:
      return "the awaited answer, its CRC does not match";
    case ReplyMismatch::TooShort:
      return got + " bytes, too short for its echo";
    case ReplyMismatch::Function:
      // Reads, for example, "function 0x04, waiting for 0x03".
      return said("function " + hex(m.got, 2), hex(m.want, 2));
    case ReplyMismatch::Register:
      return said("register " + hex(m.got, 4), hex(m.want, 4));
    case ReplyMismatch::Value:
      return said("value " + hex(m.got, 4), hex(m.want, 4));
    case ReplyMismatch::Count:
      return said("count " + got, want);
    case ReplyMismatch::ByteCount:
      return said("byte count " + got, want);
    case ReplyMismatch::Length:
      return said(got + " bytes", want);
    case ReplyMismatch::Offset:
      return said("offset " + got, want);
    case ReplyMismatch::Address:
      return said("address " + hex(m.got, 8), hex(m.want, 8));
    case ReplyMismatch::Record:
      return said("record " + got, want);
  }
  // Reached only by a kind without a case above.
  return "not the awaited answer";
}

}  // namespace korvato
