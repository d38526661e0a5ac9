#include <gtest/gtest.h>

#include <functional>

#include "fakes.h"
#include "link/crc.h"
#include "link/frame.h"
#include "link/link_core.h"
#include "link/registers.h"

using namespace korvato;
using namespace korvato::test;

namespace {

struct Rig : FakeCore {
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) core.worker.WorkerStateStep();
  }
  void AnswerLast() {
    const Bytes reply = AnswerTo(transport.sent.back());
    core.receive.OnReceived(reply.data(), reply.size());
  }
  // Steps until the worker sends something new (at most 10 steps).
  bool StepUntilSent() {
    const size_t before = transport.sent.size();
    for (int i = 0; i < 10 && transport.sent.size() == before; ++i) Step();
    return transport.sent.size() > before;
  }
  uint32_t State() const { return core.worker.state(); }
};

struct WorkerFixture : ::testing::Test, Rig {
  // The capture request and CH1 page 0 answered, page 1 asked, its time-out
  // passed and page 1 asked again.
  void AskPageOneAgainAfterATimeOut(Bytes& page) {
    settings.autoReadWave = true;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(StepUntilSent());
      if (i < 2) AnswerLast();
    }
    page = transport.sent.back();
    clock.now += Worker::kShortPageMs + 1;
    ASSERT_TRUE(StepUntilSent());
  }
};

TEST_F(WorkerFixture, OneKTwoChannelCycleSendsExactlyTheseFrames) {
  settings.autoReadWave = true;
  settings.depthIndex = 0;
  std::vector<Bytes> expected{frame::WriteRegister(DSO_CAPTURE_REQ, 1)};
  for (uint16_t k = 0; k < 4; ++k) expected.push_back(frame::ReadRegisters(0x2000 + k, 512));
  for (uint16_t k = 0; k < 4; ++k) expected.push_back(frame::ReadRegisters(0x4000 + k, 512));
  expected.push_back(frame::ReadRegisters(0x0008, 24));
  expected.push_back(frame::ReadRegisters(0x0040, 18));

  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(StepUntilSent()) << "frame " << i;
    AnswerLast();
  }
  EXPECT_EQ(transport.sent, expected);
  Step();
  EXPECT_EQ(State(), kIdle);
  EXPECT_EQ(core.worker.captureComplete.load(), 1u);
  EXPECT_EQ(sink.captures, 1);
  // The next cycle waits until the GUI has taken the capture.
  Step(5);
  EXPECT_EQ(State(), kCaptureWait);
  EXPECT_FALSE(core.worker.WakeInMs());  // no time-out: the GUI's call steps it
  EXPECT_EQ(transport.sent.size(), expected.size());
  core.worker.captureComplete = 0;
  EXPECT_TRUE(StepUntilSent());
  EXPECT_EQ(transport.sent.back(), frame::WriteRegister(DSO_CAPTURE_REQ, 1));
}

TEST_F(WorkerFixture, PostDuringPageReadIsTakenAtTheNextSendPoint) {
  settings.autoReadWave = true;
  ASSERT_TRUE(StepUntilSent());  // capture request
  AnswerLast();
  ASSERT_TRUE(StepUntilSent());  // CH1 page 0
  EXPECT_EQ(State(), kCh1PageWait);
  mailbox.PostWrite(DAC_VOLT_MV, 1500);
  mailbox.PostWrite(DAC_VOLT_MV, 1600);  // last post wins
  Step();
  EXPECT_EQ(State(), kCh1PageWait);  // still waiting for the page
  AnswerLast();
  Step();  // page reply: back to 103
  EXPECT_EQ(State(), kCh1PageSend);
  Step();  // break-in
  EXPECT_EQ(State(), kIdle);
  ASSERT_TRUE(StepUntilSent());
  EXPECT_EQ(transport.sent.back(), frame::WriteRegister(DAC_VOLT_MV, 1600));
  EXPECT_EQ(transport.sent.back(), (Bytes{0x01, 0x06, 0x00, 0x81, 0x06, 0x40, 0xDB, 0xB2}));
  AnswerLast();
  Step();
  EXPECT_EQ(State(), kIdle);
  EXPECT_FALSE(mailbox.Posted());
}

TEST_F(WorkerFixture, TimeOuts) {
  struct Case {
    const char* name;
    int framesAnswered;    // frames of the cycle answered before the silent one
    uint32_t lastWaiting;  // elapsed ms at which it still waits
    uint32_t waitingState;
  };
  // Silent single write (posted), silent capture request, silent live
  // reading after the pages of a 1K capture; silent pages are asked again
  // (below).
  const Case cases[] = {{"single write", -1, 1000, kCmdWriteWait},
                        {"capture request", 0, 1000, kCaptureRequestWait},
                        {"measurement read", 9, 100, kMeasurementWait}};
  for (const auto& c : cases) {
    FakeCore link;
    auto& [clk, tr, sk, mb, st, lc] = link;
    auto step = [&] { lc.worker.WorkerStateStep(); };
    if (c.framesAnswered < 0) {
      mb.PostWrite(DAC_VOLT_MV, 1500);
      step();
      step();
    } else {
      st.autoReadWave = true;
      for (int answered = 0; answered <= c.framesAnswered;) {
        const size_t before = tr.sent.size();
        step();
        if (tr.sent.size() > before && answered++ < c.framesAnswered) {
          const Bytes r = AnswerTo(tr.sent.back());
          lc.receive.OnReceived(r.data(), r.size());
        }
      }
    }
    ASSERT_EQ(lc.worker.state(), c.waitingState) << c.name;
    // The wait names when its time-out passes, so the host needs no poll.
    step();
    EXPECT_EQ(lc.worker.WakeInMs(), std::optional<uint32_t>(c.lastWaiting + 1)) << c.name;
    clk.now += c.lastWaiting;
    step();
    EXPECT_EQ(lc.worker.state(), c.waitingState) << c.name;
    EXPECT_EQ(lc.worker.WakeInMs(), std::optional<uint32_t>(1)) << c.name;
    clk.now += 1;
    step();
    EXPECT_EQ(lc.worker.state(), kIdle) << c.name;
  }
}

// A silent page is asked again, the same frame, before the cycle is given
// up: the first CH1 page after the long wait for the capture, every later one
// and every retry after the short page time-out.
TEST_F(WorkerFixture, ASilentPageIsAskedAgainBeforeTheCycleEnds) {
  struct Case {
    const char* name;
    int framesAnswered;  // frames of the cycle answered before the silent page
    uint32_t firstWaitMs;
    uint32_t waitingState;
  };
  const Case cases[] = {{"first CH1 page", 1, 2000, kCh1PageWait},
                        {"later CH1 page", 2, 100, kCh1PageWait},
                        {"CH2 page", 5, 100, kCh2PageWait}};
  for (const auto& c : cases) {
    Rig rig;
    rig.settings.autoReadWave = true;
    for (int answered = 0; answered <= c.framesAnswered;) {
      const size_t before = rig.transport.sent.size();
      rig.Step();
      if (rig.transport.sent.size() > before && answered++ < c.framesAnswered) rig.AnswerLast();
    }
    ASSERT_EQ(rig.State(), c.waitingState) << c.name;
    const Bytes page = rig.transport.sent.back();
    uint32_t wait = c.firstWaitMs;
    for (int retry = 1; retry <= Worker::kPageRetries; ++retry) {
      rig.clock.now += wait;
      rig.Step();
      EXPECT_EQ(rig.State(), c.waitingState) << c.name << ": still waiting before retry " << retry;
      rig.clock.now += 1;
      ASSERT_TRUE(rig.StepUntilSent()) << c.name << ": retry " << retry;
      EXPECT_EQ(rig.transport.sent.back(), page) << c.name;
      wait = Worker::kShortPageMs;
    }
    rig.clock.now += wait + 1;
    rig.Step();
    EXPECT_EQ(rig.State(), kIdle) << c.name << ": the budget is spent";
    EXPECT_EQ(rig.core.worker.failureCount.load(), 0) << c.name << ": the capture request was answered";
    EXPECT_EQ(rig.core.worker.replyLoss.lost(), 1 + Worker::kPageRetries) << c.name;
  }
}

// One lost page costs a resend, not the cycle: the capture completes with the
// frames of a clean cycle plus the one page asked again.
TEST_F(WorkerFixture, ALostPageAnsweredOnItsRetryCompletesTheCapture) {
  settings.autoReadWave = true;
  int sent = 0;
  while (sink.captures == 0 && sent < 20) {
    ASSERT_TRUE(StepUntilSent());
    if (++sent == 3) {  // CH1 page 1 lost
      clock.now += Worker::kShortPageMs + 1;
      continue;
    }
    AnswerLast();
    if (sent == 4) {  // no late answer of the lost ask comes
      Step();
      clock.now += Worker::kShortPageMs + 1;
    }
  }
  Step();
  EXPECT_EQ(sink.captures, 1);
  ASSERT_GE(transport.sent.size(), 4u);
  EXPECT_EQ(transport.sent[2], frame::ReadRegisters(0x2001, 512));
  EXPECT_EQ(transport.sent[3], frame::ReadRegisters(0x2001, 512));
  EXPECT_EQ(core.worker.replyLoss.lost(), 1);
}

// A page whose answer came damaged is asked again at once instead of after
// the page time-out. Only its own answer counts: a damaged frame whose head
// does not echo the page's read (another address, another length) is a
// stranger's, and the page still waits out its time-out.
TEST_F(WorkerFixture, ADamagedPageIsAskedAgainAtOnceOnlyForItsOwnAnswer) {
  struct Case {
    const char* name;
    std::function<Bytes(const Bytes& page)> reply;
    bool ours;
  };
  auto flipped = [](Bytes f, size_t at) {
    f[at] ^= 0x10;
    return f;
  };
  const Case cases[] = {
      {"a data byte of the page", [&](const Bytes& p) { return flipped(AnswerTo(p), 700); }, true},
      {"its CRC", [&](const Bytes& p) { return flipped(AnswerTo(p), AnswerTo(p).size() - 1); }, true},
      {"another address", [&](const Bytes& p) { return flipped(flipped(AnswerTo(p), 0), 700); }, false},
      {"a shorter read's answer",
       [&](const Bytes&) { return flipped(AnswerTo(frame::ReadRegisters(0x0008, 24)), 20); }, false},
  };
  for (const Case& c : cases) {
    for (const bool split : {false, true}) {
      Rig rig;
      rig.settings.autoReadWave = true;
      for (int i = 0; i < 3; ++i) {  // the capture request and CH1 page 0 answered, page 1 sent
        ASSERT_TRUE(rig.StepUntilSent()) << c.name;
        if (i < 2) rig.AnswerLast();
      }
      const Bytes page = rig.transport.sent.back();
      const Bytes bad = c.reply(page);
      const size_t cut = split ? bad.size() / 3 : bad.size();
      rig.core.receive.OnReceived(bad.data(), cut);
      if (cut < bad.size()) rig.core.receive.OnReceived(bad.data() + cut, bad.size() - cut);
      const size_t sends = rig.transport.sent.size();
      rig.Step(3);
      const std::string name = std::string(c.name) + (split ? ", split" : "");
      if (!c.ours) {
        EXPECT_EQ(rig.transport.sent.size(), sends) << name << ": asked again without its answer";
        rig.clock.now += Worker::kShortPageMs + 1;
        ASSERT_TRUE(rig.StepUntilSent()) << name;
      }
      ASSERT_EQ(rig.transport.sent.size(), sends + 1) << name;
      EXPECT_EQ(rig.transport.sent.back(), page) << name;
      EXPECT_EQ(rig.core.worker.replyLoss.lost(), 1) << name;
      // The page asked again and answered, the cycle goes on to the next
      // (after a page's quiet time where an ask of it timed out).
      rig.AnswerLast();
      if (!c.ours) {
        rig.Step();
        rig.clock.now += Worker::kShortPageMs + 1;
      }
      ASSERT_TRUE(rig.StepUntilSent()) << name;
      EXPECT_EQ(rig.transport.sent.back(), frame::ReadRegisters(0x2002, 512)) << name;
    }
  }
}

// Once an ask of a page has timed out, a damaged answer may be that ask's
// late one while the answer of the ask in flight is still to come: asking
// again at once would leave an answer over, taken for the next page.
TEST_F(WorkerFixture, ADamagedAnswerAfterATimedOutAskWaitsOutTheTimeOut) {
  Bytes page;
  ASSERT_NO_FATAL_FAILURE(AskPageOneAgainAfterATimeOut(page));
  Bytes late = AnswerTo(page);
  late[700] ^= 0x10;
  core.receive.OnReceived(late.data(), late.size());
  const size_t sends = transport.sent.size();
  Step(3);
  EXPECT_EQ(transport.sent.size(), sends);
  clock.now += Worker::kShortPageMs + 1;
  ASSERT_TRUE(StepUntilSent());
  EXPECT_EQ(transport.sent.back(), page);
}

// A page answered after one of its asks timed out may get that ask's late
// answer too, after the one taken; the next page is asked only once the line
// has been quiet for a page's time, so no answer is taken for another page's.
TEST_F(WorkerFixture, ALateSecondAnswerOfAPageIsNotTakenForTheNext) {
  Bytes page;
  ASSERT_NO_FATAL_FAILURE(AskPageOneAgainAfterATimeOut(page));
  const size_t sends = transport.sent.size();
  const Bytes answer = AnswerTo(page);
  for (int copy = 0; copy < 2; ++copy) {  // the first ask's late answer, then the retry's own
    core.receive.OnReceived(answer.data(), answer.size());
    clock.now += Worker::kShortPageMs / 2;
    Step(3);
    EXPECT_EQ(transport.sent.size(), sends) << "asked the next page with an answer still to come, copy " << copy;
  }
  clock.now += Worker::kShortPageMs + 1;
  ASSERT_TRUE(StepUntilSent());
  EXPECT_EQ(transport.sent.back(), frame::ReadRegisters(0x2002, 512));
  EXPECT_EQ(core.worker.replyLoss.lost(), 1);
}

TEST_F(WorkerFixture, CaptureRequestTimeOutCountsFailuresAndReplyClearsThem) {
  settings.autoReadWave = true;
  for (int i = 1; i <= 2; ++i) {
    ASSERT_TRUE(StepUntilSent());
    clock.now += 1001;
    Step();
    EXPECT_EQ(core.worker.failureCount.load(), i);
  }
  ASSERT_TRUE(StepUntilSent());
  AnswerLast();
  Step();
  EXPECT_EQ(core.worker.failureCount.load(), 0);
  EXPECT_EQ(State(), kCh1PageSend);
}

TEST_F(WorkerFixture, ReplyAfterTheTimeOutStillEndsIdle) {
  mailbox.PostRead(0x0008, 24);
  Step(2);
  clock.now += 1001;
  AnswerLast();
  Step();
  EXPECT_EQ(State(), kIdle);
}

TEST_F(WorkerFixture, SearchBroadcastsAndListensForAWindow) {
  MailboxCommand c;
  c.command = kCmdSearch;
  mailbox.Post(c);
  Step(2);
  ASSERT_EQ(transport.broadcast.size(), 1u);
  EXPECT_EQ(transport.broadcast[0], frame::BroadcastReadRegisters(kEveryInstrument, 0xFF00, 21));
  clock.now += 100;
  Step();
  EXPECT_EQ(State(), kCmdSearchWait);
  clock.now += 1;
  Step();
  EXPECT_EQ(State(), kIdle);
}

// Every request ends in exactly one completion; each outcome from its cause.
TEST(Completions, EachOutcomeFromItsCause) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> act;
    Outcome outcome;
  };
  auto exception = [](Rig& f) {
    Bytes e{0x01, 0x86, 0x02};
    AppendCrc(e);
    f.core.receive.OnReceived(e.data(), e.size());
  };
  const Case cases[] = {
      {"answered",
       [](Rig& f) {
         f.mailbox.PostRead(0x0100, 3, 7);
         f.Step(2);
         f.AnswerLast();
         f.Step();
       },
       Outcome::Answered},
      {"exception",
       [&](Rig& f) {
         f.mailbox.PostWrite(DAC_VOLT_MV, 1, 7);
         f.Step(2);
         exception(f);
         f.Step();
       },
       Outcome::Exception},
      {"timed out",
       [](Rig& f) {
         f.mailbox.PostWrite(DAC_VOLT_MV, 1, 7);
         f.Step(2);
         f.clock.now += 1000;
         f.Step();
         EXPECT_TRUE(f.sink.completions.empty()) << "ended before its time";
         f.clock.now += 1;
         f.Step();
       },
       Outcome::TimedOut},
      {"replaced",
       [](Rig& f) {
         f.mailbox.PostWrite(DAC_VOLT_MV, 1, 7);
         f.mailbox.PostWrite(DAC_VOLT_MV, 2, 8);
         f.Step();
       },
       Outcome::Replaced},
      {"cancelled",
       [](Rig& f) {
         f.mailbox.PostWrite(DAC_VOLT_MV, 1, 7);
         f.mailbox.Clear();
         f.Step();
       },
       Outcome::Cancelled},
      {"link down while waiting",
       [](Rig& f) {
         f.mailbox.PostRead(0x0100, 3, 7);
         f.Step(2);
         f.core.worker.AbandonWait();
       },
       Outcome::LinkDown},
      {"in order answered",
       [](Rig& f) {
         f.core.worker.QueueInOrder(Request::Write(DSO_RUN, 0), 7);
         f.Step();
         f.AnswerLast();
         f.Step();
       },
       Outcome::Answered},
      {"in order exception",
       [&](Rig& f) {
         f.core.worker.QueueInOrder(Request::Write(DSO_RUN, 0), 7);
         f.Step();
         exception(f);
         f.Step();
       },
       Outcome::Exception},
      {"in order timed out",
       [](Rig& f) {
         {
           Request r = Request::Write(DSO_RUN, 0);
           r.timeoutMs = 300;
           f.core.worker.QueueInOrder(r, 7);
         }
         f.Step();
         f.clock.now += 300;
         f.Step();
         EXPECT_TRUE(f.sink.completions.empty()) << "its own time-out was not used";
         f.clock.now += 1;
         f.Step();
       },
       Outcome::TimedOut},
      {"in order dropped on a closed port",
       [](Rig& f) {
         f.core.worker.QueueInOrder(Request::Write(DSO_RUN, 0), 7);
         f.core.worker.DropInOrder();
       },
       Outcome::LinkDown},
  };
  for (const Case& c : cases) {
    Rig f;
    c.act(f);
    ASSERT_FALSE(f.sink.completions.empty()) << c.name;
    EXPECT_EQ(f.sink.completions[0].id, 7u) << c.name;
    EXPECT_EQ(f.sink.completions[0].outcome, c.outcome) << c.name;
    // Exactly one for request 7, and the worker is free again.
    for (int round = 0; round < 3; ++round) {
      f.clock.now += 5000;
      f.Step(4);
    }
    int seven = 0;
    for (const auto& done : f.sink.completions) seven += done.id == 7;
    EXPECT_EQ(seven, 1) << c.name;
    EXPECT_EQ(f.State(), kIdle) << c.name;
  }
}

TEST_F(WorkerFixture, CompletionsCarryTheAnswer) {
  mailbox.PostRead(0x0100, 3, 1);
  Step(2);
  AnswerLast();
  Step();
  ASSERT_EQ(sink.completions.size(), 1u);
  EXPECT_EQ(sink.completions[0].registers, (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_EQ(sink.completions[0].reply, AnswerTo(frame::ReadRegisters(0x0100, 3)));
  EXPECT_TRUE(sink.completions[0].ok());

  // An exception ends the wait at once instead of after its time-out.
  mailbox.PostWrite(DAC_VOLT_MV, 1, 2);
  Step(2);
  Bytes e{0x01, 0x86, 0x03};
  AppendCrc(e);
  core.receive.OnReceived(e.data(), e.size());
  Step();
  ASSERT_EQ(sink.completions.size(), 2u);
  EXPECT_EQ(sink.completions[1].exceptionCode, 0x03);
  EXPECT_EQ(sink.completions[1].function, 0x06);
  EXPECT_EQ(State(), kIdle);

  // The search completes after its reply window with the number listed.
  MailboxCommand c;
  c.command = kCmdSearch;
  c.id = 3;
  mailbox.Post(c);
  Step(2);
  clock.now += 101;
  Step();
  ASSERT_EQ(sink.completions.size(), 3u);
  EXPECT_EQ(sink.completions[2].id, 3u);
  EXPECT_EQ(sink.completions[2].found, 0);

  // A job's completion comes when it leaves its states.
  core.worker.BeginJob(4, JobKind::Upgrade);
  core.worker.SetState(kUpgradeStates.first);
  core.worker.CancelJob(false);
  ASSERT_EQ(sink.completions.size(), 4u);
  EXPECT_EQ(sink.completions[3].id, 4u);
  EXPECT_TRUE(sink.completions[3].isJob);
  EXPECT_EQ(sink.completions[3].job, JobResult::Cancelled);
  EXPECT_EQ(sink.completions[3].outcome, Outcome::Cancelled);
  EXPECT_EQ(core.worker.activity(), LinkActivity::Idle);
}

TEST_F(WorkerFixture, ImmediateSendWaitsForTheWorkersReplyAndHoldsItsNextSend) {
  settings.autoReadWave = true;
  ASSERT_TRUE(StepUntilSent());  // capture request
  AnswerLast();
  ASSERT_TRUE(StepUntilSent());  // CH1 page 0: now waiting for its reply
  const uint16_t block[16] = {0, 1, 1};
  core.worker.QueueInOrder(Request::WriteBlock(DSO_MODE, block));
  Step(3);
  ASSERT_EQ(transport.sent.size(), 2u) << "the capture start went out in the middle of a page wait";

  Bytes page{0x01, 0x03, 0x00};
  for (int i = 0; i < 256; ++i) AppendFloat(page, float(i) + 0.25f);
  AppendCrc(page);
  core.receive.OnReceived(page.data(), page.size());
  Step();  // the page reply is the worker's
  EXPECT_FLOAT_EQ(core.state.samples[7], 7.25f);
  ASSERT_TRUE(StepUntilSent());
  EXPECT_EQ(transport.sent.back(), frame::WriteRegisters(DSO_MODE, block));
  Step(3);  // held until the capture start is answered
  EXPECT_EQ(transport.sent.size(), 3u);
  AnswerLast();
  ASSERT_TRUE(StepUntilSent());
  EXPECT_EQ(transport.sent.back(), frame::ReadRegisters(0x2001, 512));

  // An unanswered immediate request holds the worker for 100 ms at most.
  core.worker.QueueInOrder(Request::Write(DSO_RUN, 0));
  AnswerLast();
  Step(2);
  EXPECT_EQ(transport.sent.back(), frame::WriteRegister(DSO_RUN, 0));
  clock.now += 100;
  Step();
  EXPECT_EQ(transport.sent.back(), frame::WriteRegister(DSO_RUN, 0));
  clock.now += 1;
  ASSERT_TRUE(StepUntilSent());
  EXPECT_EQ(transport.sent.back(), frame::ReadRegisters(0x2002, 512));
}

TEST_F(WorkerFixture, AReopenedConnectionEndsTheCyclesWaitButNotAJobs) {
  settings.autoReadWave = true;
  ASSERT_TRUE(StepUntilSent());
  AnswerLast();
  ASSERT_TRUE(StepUntilSent());
  ASSERT_EQ(State(), kCh1PageWait);  // waiting up to 2 s for a page sent on the old connection
  core.worker.AbandonWait();
  EXPECT_EQ(State(), kIdle);
  const uint32_t cableWait = kUpgradeStates.first + 25;  // the upgrade reopens the port itself
  core.worker.SetState(cableWait);
  core.worker.AbandonWait();
  EXPECT_EQ(State(), cableWait);
}

// A job started while a capture page is on its way begins only once that
// reply is in, so the page cannot be taken for the job's first answer.
TEST_F(WorkerFixture, AJobStartWaitsForTheReplyOnItsWay) {
  settings.autoReadWave = true;
  ASSERT_TRUE(StepUntilSent());  // capture request
  AnswerLast();
  ASSERT_TRUE(StepUntilSent());  // CH1 page 0: waiting for its reply
  ASSERT_EQ(State(), kCh1PageWait);
  // No job machine is attached here: a job that begins ends at once, and
  // its completion shows when it began.
  auto began = [&] {
    for (const auto& c : sink.completions)
      if (c.id == 9) return true;
    return false;
  };
  core.worker.StartJobWhenFree(kUpgradeStates.first + 50, 9, JobKind::Upgrade);
  Step(3);
  EXPECT_EQ(State(), kCh1PageWait);
  EXPECT_FALSE(began());
  Bytes page{0x01, 0x03, 0x00};
  for (int i = 0; i < 256; ++i) AppendFloat(page, 1.5f);
  AppendCrc(page);
  core.receive.OnReceived(page.data(), page.size());
  Step(2);
  EXPECT_TRUE(began());
  EXPECT_FLOAT_EQ(core.state.samples[0], 1.5f);  // the page went where it belonged
  // A stop before it began cancels it, once.
  core.worker.StartJobWhenFree(2050, 10, JobKind::Upgrade);
  core.worker.CancelJob(false);
  int ten = 0;
  for (const auto& c : sink.completions) ten += c.id == 10 && c.outcome == Outcome::Cancelled;
  EXPECT_EQ(ten, 1);
}

TEST_F(WorkerFixture, CoilWriteCarriesThePostedBytes) {
  const uint8_t coils[2] = {0x05, 0x02};
  mailbox.PostWriteCoils(GPIO_OUT_D0, 10, coils);
  Step(2);
  EXPECT_EQ(transport.sent.back(), frame::WriteCoils(0, 10, coils));
}

}  // namespace

// Each job's states go to the machine registered for its kind, from the
// first of its range to the last; a state just past a range is nobody's.
TEST(JobTable, EachStateGoesToTheMachineOfItsJob) {
  struct Counting : JobMachine {
    int steps = 0;
    void Step(Worker&) override { ++steps; }
  };
  struct Case {
    JobKind kind;
    StateRange states;
  };
  const Case cases[] = {{JobKind::LuaImage, kLuaImageStates},
                        {JobKind::FileTransfer, kFileStates},
                        {JobKind::Readback, kReadbackStates},
                        {JobKind::Upgrade, kUpgradeStates}};
  for (const Case& c : cases) {
    Rig rig;
    Counting machines[4];
    for (const Case& other : cases) rig.core.worker.SetJob(other.kind, &machines[size_t(other.kind)]);
    for (uint32_t s : {c.states.first, c.states.last}) {
      rig.core.worker.SetState(s);
      EXPECT_EQ(rig.core.worker.runningJob(), c.kind) << s;
      EXPECT_EQ(rig.core.worker.activity(), LinkActivity::JobRunning) << s;
      rig.Step();
      EXPECT_EQ(rig.State(), s);  // the counting machine leaves the state as it is
    }
    for (const Case& other : cases)
      EXPECT_EQ(machines[size_t(other.kind)].steps, other.kind == c.kind ? 2 : 0) << c.states.first;
    rig.core.worker.SetState(c.states.last + 1);
    if (c.kind != JobKind::FileTransfer) {  // the read-back's range follows the files' at once
      EXPECT_FALSE(rig.core.worker.runningJob()) << c.states.last + 1;
      rig.Step();
      EXPECT_EQ(rig.State(), kIdle);
    }
  }
}
