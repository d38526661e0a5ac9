// The receive path over arbitrary byte streams: reads of the interface cut
// into frames and decoded, replies dispatched as they stand, serial print
// text. The outstanding request's start register and count come from the
// input, so every branch of the decoder can be reached.
//
// Input: start(2) count(2) readbackBase(4), then records of
//   op(1) length(2) bytes(length)
// op bits 0-1: 0 a read of the interface, 1 the same with a valid CRC
//   appended, 2 DispatchFrame on the bytes, 3 serial print text;
// op bit 2: the record's first four bytes are a new start and count;
// op bit 3: one more byte r follows, and the bytes go r + 1 times over
//   (long reads and full buffers are reached without long inputs).
#include <algorithm>
#include <memory>

#include "fuzz_support.h"
#include "link/crc.h"
#include "link/decoder.h"
#include "link/instrument_state.h"
#include "link/limits.h"
#include "link/receive_path.h"

namespace {

using namespace korvato;

// Every effect the core reports must stay inside its tables and buffers.
class CheckingSink : public LinkSink {
 public:
  explicit CheckingSink(const InstrumentState& state) : state_(state) {}
  void Event(const LinkEvent& e) override {
    if (const auto* p = std::get_if<PrintLine>(&e)) {
      FUZZ_CHECK(p->cp936.size() <= kPrintBuffer);
      FUZZ_CHECK(p->cp936.find('\n') == std::string::npos);
    }
    if (const auto* d = std::get_if<DeviceFound>(&e))
      FUZZ_CHECK(d->index >= 0 && d->index < int(kMaxFoundDevices) && d->index < state_.foundCount);
  }

 private:
  const InstrumentState& state_;
};

// The state is large (the sample and transfer buffers); it is kept between
// inputs and only the parts the checks look at are reset.
InstrumentState& SharedState() {
  static auto* state = new InstrumentState;
  return *state;
}

FUZZ_UNTRACED void Reset(InstrumentState& s) {
  s.found = {};
  s.foundCount = 0;
  s.blockResult = 0;
  for (size_t i = kReadbackWindow; i < kTransferBuffer; ++i) s.transfer[i] = 0;
}

FUZZ_UNTRACED bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

FUZZ_UNTRACED void CheckState(const InstrumentState& s, const ReceivePath& receive) {
  FUZZ_CHECK(receive.buffered() <= kAccumulationBuffer);
  FUZZ_CHECK(s.samples.size() == kSampleBuffer);
  FUZZ_CHECK(s.transfer.size() == kTransferBuffer);
  FUZZ_CHECK(s.foundCount >= 0 && s.foundCount <= int(kMaxFoundDevices));
  // Read-back data lands inside its window only.
  FUZZ_CHECK(AllZero(s.transfer.data() + kReadbackWindow, kTransferBuffer - kReadbackWindow));
  // Nothing is written past the last found device.
  for (size_t i = size_t(s.foundCount); i < kMaxFoundDevices; ++i) {
    const FoundDevice& e = s.found[i];
    FUZZ_CHECK(AllZero(e.raw.data(), e.raw.size()) && AllZero(e.cpuId.data(), e.cpuId.size()));
    FUZZ_CHECK(e.hardVer == 0 && e.softVer == 0 && e.localPort == 0 && e.sysPort == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  InstrumentState& state = SharedState();
  Reset(state);
  OutstandingRequest record;
  record.start = in.U16();
  record.count = in.U16();
  state.readbackBase = in.U32();
  CheckingSink sink(state);
  Decoder decoder(record, state, sink);
  auto receive = std::make_unique<ReceivePath>(decoder, record, sink);

  Bytes chunk;
  while (!in.empty()) {
    const uint8_t op = in.U8();
    const size_t length = in.U16();
    auto bytes = in.Bytes(length);
    if ((op & 4) && bytes.size() >= 4) {
      record.start = uint16_t(bytes[0] | bytes[1] << 8);
      record.count = uint16_t(bytes[2] | bytes[3] << 8);
      bytes = bytes.subspan(4);
    }
    chunk.assign(bytes.begin(), bytes.end());
    if (op & 8)
      for (unsigned r = in.U8(); r > 0; --r) chunk.insert(chunk.end(), bytes.begin(), bytes.end());
    switch (op & 3) {
      case 1:
        AppendCrc(chunk);
        [[fallthrough]];
      case 0:
        receive->OnReceived(chunk.data(), chunk.size());
        // A full buffer after parsing waits for a frame that cannot come:
        // every later read would be lost.
        FUZZ_CHECK(receive->buffered() < kAccumulationBuffer);
        break;
      case 2:
        decoder.DispatchFrame(chunk.data(), chunk.size());
        break;
      case 3:
        receive->OnPrintText(chunk.data(), chunk.size());
        break;
    }
    FUZZ_CHECK(receive->buffered() <= kAccumulationBuffer);
  }
  CheckState(state, *receive);
  return 0;
}
