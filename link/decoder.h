#pragma once
// Reply decoding: DispatchFrame takes the answer of the request in flight,
// picks a handler by function code and raises the reply flag the worker
// waits on. Read replies carry no register address, so they are read by the
// start register of the outstanding request, through the table of blocks in
// decoder.cpp.
#include <span>

#include "instrument_state.h"
#include "outstanding.h"
#include "sink.h"

namespace korvato {

class Decoder {
 public:
  Decoder(OutstandingRequest& record, InstrumentState& state, LinkSink& sink);

  // Frames that are not the answer of the request in flight are dropped
  // and counted in the record.
  void DispatchFrame(const uint8_t* frame, size_t length);
  // One search record's frame: a found instrument while a search runs.
  bool SearchRecord(const uint8_t* frame, size_t length);

  void DecodeReadReply(const uint8_t* frame, size_t length);
  void ConfirmWriteRegister(const uint8_t* frame, size_t length);
  void ConfirmWriteRegisters(const uint8_t* frame, size_t length);
  void StoreSampleRun(const uint8_t* frame, size_t length);
  void StoreMemoryReply(const uint8_t* frame, size_t length);

 private:
  bool Awaited(const uint8_t* frame, size_t length);
  void Exception(const uint8_t* frame, size_t length);
  // The decode functions of the block table: the reply's data, the
  // request's start less the block's, and the request's register count.
  struct ReadBlock;
  static std::span<const ReadBlock> ReadBlocks();
  void DecodeMeasurements(const uint8_t* data, uint16_t offset, uint16_t count);
  void DecodeRawAdc(const uint8_t* data, uint16_t offset, uint16_t count);
  void DecodeCalibration(const uint8_t* data, uint16_t offset, uint16_t count);
  void AddFoundDevice(const uint8_t* data, uint16_t offset, uint16_t count);
  void StoreCh1Page(const uint8_t* data, uint16_t offset, uint16_t count);
  void StoreCh2Page(const uint8_t* data, uint16_t offset, uint16_t count);
  void StoreSamples(size_t index, const uint8_t* data, size_t floats);

  OutstandingRequest& record_;
  InstrumentState& state_;
  LinkSink& sink_;
};

}  // namespace korvato
