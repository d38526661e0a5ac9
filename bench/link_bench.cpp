// Hot paths of the protocol core: the CRC and the frame cutter on a full
// accumulation buffer of back-to-back replies.
#include <benchmark/benchmark.h>

#include "link/crc.h"
#include "link/frame.h"
#include "link/link_core.h"

using namespace korvato;

namespace {

struct NullTransport : Transport {
  void SendFrame(const uint8_t*, size_t) override {}
  void BroadcastFrame(const uint8_t*, size_t) override {}
};
struct NullClock : Clock {
  uint32_t NowMs() override { return 0; }
};

void BM_Crc16Modbus(benchmark::State& st) {
  Bytes data(size_t(st.range(0)));
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 131 + 7);
  for (auto _ : st) benchmark::DoNotOptimize(Crc16Modbus(data.data(), data.size()));
  st.SetBytesProcessed(int64_t(st.iterations()) * st.range(0));
}
BENCHMARK(BM_Crc16Modbus)->Arg(8)->Arg(1029)->Arg(16384);

// 16 KB of back-to-back 8-byte write echoes (outside the calibration range,
// so nothing is logged), cut and dispatched.
void BM_ParseReceived(benchmark::State& st) {
  NullTransport tr;
  NullClock clk;
  LinkSink sink;
  Mailbox mb;
  WorkerSettings ws;
  auto core = std::make_unique<LinkCore>(tr, clk, sink, mb, ws);
  const Bytes echo = frame::WriteRegister(0x0081, 1500);
  Bytes chunk;
  while (chunk.size() + echo.size() <= 16376) chunk.insert(chunk.end(), echo.begin(), echo.end());
  for (auto _ : st) {
    core->receive.OnReceived(chunk.data(), chunk.size());
    benchmark::DoNotOptimize(core->record.replyFlag);
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(chunk.size()));
}
BENCHMARK(BM_ParseReceived);

}  // namespace
