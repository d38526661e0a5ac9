#pragma once
// The request senders: each fills the outstanding request, clears the reply
// flag and hands the frame to the transport.
#include <cstdint>
#include <span>

#include "frame.h"
#include "outstanding.h"
#include "transport.h"

namespace korvato {

class RequestSender {
 public:
  RequestSender(OutstandingRequest& record, Transport& transport) : record_(record), transport_(transport) {}

  void SendReadRegisters(uint16_t start, uint16_t count);
  void SendWriteRegister(uint16_t reg, uint16_t value);
  void SendWriteRegisters(uint16_t start, uint16_t count, const uint16_t* values);
  void SendWriteCoils(uint16_t start, uint16_t count, const uint8_t* coilBytes);
  void BroadcastReadRegisters(const MacPrefix& prefix, uint16_t start, uint16_t count);
  void BroadcastWriteRegisters(const MacPrefix& prefix, uint16_t start, uint16_t count, const uint16_t* values);
  void SendBlockWrite(uint16_t kind, uint32_t total, uint32_t offset, uint32_t length, const uint8_t* data);
  void SendLuaCommand(const uint8_t* text, uint32_t length);
  void SendMemoryRead(uint32_t address, uint32_t length);
  void SendFileRecord(uint16_t record, uint16_t length, const uint8_t* data);

  OutstandingRequest& record() { return record_; }
  // Requests sent so far (including ones too long to build, which the
  // caller's time-out ends as if they were lost).
  uint64_t requests() const { return requests_; }

 private:
  void RecordValues(uint16_t start, uint16_t count, const uint16_t* values);
  void Clear(const Bytes& f, uint8_t function, ReplyExpectation expect);
  void Unicast(const Bytes& f, Echo echo, uint32_t first = 0, uint32_t second = 0);
  void Broadcast(const Bytes& f, Echo echo, uint32_t first, uint32_t second, bool search);
  void NothingSent();

  OutstandingRequest& record_;
  Transport& transport_;
  uint64_t requests_ = 0;
};

}  // namespace korvato
