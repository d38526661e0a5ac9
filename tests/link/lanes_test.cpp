// Requests as values on their two lanes, driven through the worker with the
// fake clock: the frames each kind puts on the wire, the mailbox's single
// slot reporting what it replaced, the in-order chain, and their time-outs.
#include <gtest/gtest.h>

#include "fakes.h"
#include "link/frame.h"
#include "link/instrument_blocks.h"
#include "link/request.h"

using namespace korvato;
using namespace korvato::test;

namespace {

struct Lanes : ::testing::Test, FakeCore {
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) core.worker.WorkerStateStep();
  }
  void Answer() {
    const Bytes reply = AnswerTo(transport.sent.back());
    core.receive.OnReceived(reply.data(), reply.size());
  }
  std::vector<std::pair<RequestId, Outcome>> Outcomes() const {
    std::vector<std::pair<RequestId, Outcome>> out;
    for (const Completion& c : sink.completions) out.emplace_back(c.id, c.outcome);
    return out;
  }
};

TEST_F(Lanes, EachKindPutsItsFrameOnTheWireOnEitherLane) {
  const uint16_t words[3] = {7, 8, 9};
  const uint8_t coils[2] = {0x05, 0x02};
  const uint8_t lua[] = {'p', '(', ')'};
  const MacPrefix mac{0x02, 0x4B, 0x56, 0, 0, 2};
  const struct {
    const char* name;
    Request request;
    Bytes frame;
    bool broadcast;
  } cases[] = {
      {"read", Request::Read(kMeasurementBlock), frame::ReadRegisters(GPIO_LIVE_STATE, 24), false},
      {"write", Request::Write(DAC_VOLT_MV, 1500), frame::WriteRegister(DAC_VOLT_MV, 1500), false},
      {"block", Request::WriteBlock(0x0100, words), frame::WriteRegisters(0x0100, words), false},
      {"coils", Request::WriteCoils(GPIO_OUT_D0, 10, coils), frame::WriteCoils(0, 10, coils), false},
      {"lua text", Request::LuaText(lua), frame::LuaCommand(lua), false},
      {"broadcast read", Request::BroadcastRead(mac, kIdentityBlock),
       frame::BroadcastReadRegisters(mac, NET_CPU_ID, 21), true},
      {"broadcast write", Request::BroadcastWrite(mac, kNetworkBlock, NetworkBlock({})),
       frame::BroadcastWriteRegisters(mac, NET_LOCAL_IP, NetworkBlock({})), true},
  };
  for (const Lane lane : {Lane::Mailbox, Lane::InOrder})
    for (const auto& c : cases) {
      FakeCore f;
      if (lane == Lane::Mailbox)
        f.mailbox.Post(c.request, 1);
      else
        f.core.worker.QueueInOrder(c.request, 1);
      for (int i = 0; i < 3; ++i) f.core.worker.WorkerStateStep();
      const auto& wire = c.broadcast ? f.transport.broadcast : f.transport.sent;
      ASSERT_EQ(wire.size(), 1u) << c.name;
      EXPECT_EQ(wire[0], c.frame) << c.name;
      EXPECT_EQ(f.core.record.function, c.request.function()) << c.name;
    }
}

TEST_F(Lanes, BlockRequestsTakeTheirCountFromTheBlock) {
  const uint16_t few[2] = {1, 2};
  const Request padded = Request::WriteBlock(kClockBlock, few);
  EXPECT_EQ(padded.count, kClockBlock.count);
  EXPECT_EQ(padded.values, (std::vector<uint16_t>{1, 2, 0, 0, 0, 0}));
  const std::vector<uint16_t> many(20, 5);
  EXPECT_EQ(Request::WriteBlock(kClockBlock, many).values, std::vector<uint16_t>(6, 5));
  // Never more coils than the bytes given hold.
  const uint8_t one = 1;
  EXPECT_EQ(Request::WriteCoils(0, 10, {&one, 1}).count, 8);
  EXPECT_EQ(AcquisitionRequest({}).count, kAcquisitionBlock.count);
  EXPECT_EQ(GpioLevelRequest(3, true).bytes, (std::vector<uint8_t>{1}));
}

// Clicks faster than replies: the mailbox keeps only the latest waiting post
// and says so; the request already on the wire is not touched.
TEST_F(Lanes, MailboxReplacesTheWaitingPostAndReportsIt) {
  mailbox.Post(Request::Write(DAC_VOLT_MV, 1), 1);
  Step(2);
  ASSERT_EQ(transport.sent.size(), 1u);
  mailbox.Post(Request::Write(DAC_VOLT_MV, 2), 2);
  mailbox.Post(Request::Write(DAC_VOLT_MV, 3), 3);
  Step();
  EXPECT_EQ(Outcomes(), (std::vector<std::pair<RequestId, Outcome>>{{2, Outcome::Replaced}}));
  Answer();
  Step(3);
  ASSERT_EQ(transport.sent.size(), 2u);
  EXPECT_EQ(transport.sent[1], frame::WriteRegister(DAC_VOLT_MV, 3));
  Answer();
  Step();
  EXPECT_EQ(Outcomes(), (std::vector<std::pair<RequestId, Outcome>>{
                            {2, Outcome::Replaced}, {1, Outcome::Answered}, {3, Outcome::Answered}}));
}

// Each in-order request goes only once the one before it has completed,
// however it ended; none is replaced, and the lane goes before a mailbox
// post that waits beside it.
TEST_F(Lanes, InOrderRequestsEachWaitForTheOneBefore) {
  core.worker.QueueInOrder(Request::Write(CH1_GAIN, 1), 1);
  core.worker.QueueInOrder(Request::Write(CH2_GAIN, 2), 2);
  Request start = AcquisitionRequest({});
  start.timeoutMs = 300;
  core.worker.QueueInOrder(start, 3);
  core.worker.QueueInOrder(Request::Write(DSO_RUN, 0), 4);
  mailbox.Post(Request::Write(TVCC_SET_MV, 3300), 5);
  Step(3);
  ASSERT_EQ(transport.sent.size(), 1u);
  Answer();
  Step(3);
  ASSERT_EQ(transport.sent.size(), 2u);
  // Unanswered: the next goes just after the time-out, the lane's own 100 ms
  // or the request's own.
  for (const uint32_t ms : {100u, 300u}) {
    const size_t sent = transport.sent.size();
    clock.now += ms;
    Step();
    EXPECT_EQ(transport.sent.size(), sent) << ms;
    clock.now += 1;
    Step();
    ASSERT_EQ(transport.sent.size(), sent + 1) << ms;
  }
  Answer();
  Step(3);
  Answer();
  Step(2);
  EXPECT_EQ(transport.sent,
            (std::vector<Bytes>{frame::WriteRegister(CH1_GAIN, 1), frame::WriteRegister(CH2_GAIN, 2),
                                frame::WriteRegisters(DSO_MODE, AcquisitionBlock({})), frame::WriteRegister(DSO_RUN, 0),
                                frame::WriteRegister(TVCC_SET_MV, 3300)}));
  EXPECT_EQ(Outcomes(), (std::vector<std::pair<RequestId, Outcome>>{{1, Outcome::Answered},
                                                                    {2, Outcome::TimedOut},
                                                                    {3, Outcome::TimedOut},
                                                                    {4, Outcome::Answered},
                                                                    {5, Outcome::Answered}}));
}

// A request the frame cannot hold goes nowhere and ends at once, on either
// lane, without holding the next.
TEST_F(Lanes, ARequestTooLongToBuildIsCancelledAtOnce) {
  const std::vector<uint8_t> text(kMaxBlockData + 1, 'x');
  mailbox.Post(Request::LuaText(text), 1);
  Step(2);
  core.worker.QueueInOrder(Request::LuaText(text), 2);
  core.worker.QueueInOrder(Request::Write(DSO_RUN, 0), 3);
  Step(2);
  EXPECT_EQ(transport.sent, (std::vector<Bytes>{frame::WriteRegister(DSO_RUN, 0)}));
  EXPECT_EQ(Outcomes(), (std::vector<std::pair<RequestId, Outcome>>{{1, Outcome::Cancelled}, {2, Outcome::Cancelled}}));
}

}  // namespace
