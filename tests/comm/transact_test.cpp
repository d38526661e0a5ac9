// The blocking wait over the link interface, on the synchronous fake: each
// way a wait can end, and a late completion after a cut one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "fake_link.h"
#include "link/registers.h"

using namespace korvato;
using namespace std::chrono_literals;
using korvato::test::FakeLink;

namespace {

// A fake whose requests are held until the test completes them.
struct HeldLink : ::testing::Test {
  // An empty optional leaves the request open, so a wait ends only through what the test does or
  // its own time-out.
  HeldLink() {
    link.answer = [](const FakeLink::Request&) { return std::optional<Completion>{}; };
  }
  // Needs at least one request posted, since back() on an empty list is undefined.
  RequestId Last() const { return link.requests().back().id; }
  FakeLink link;
};

TEST(Transact, AnAnswerAtOnceIsReturnedWithItsRegisters) {
  FakeLink link;
  const Completion c = link.Transact(Request::Read(CH1_VOLT, 2), 5s);
  EXPECT_TRUE(c.ok());
  EXPECT_EQ(c.registers.size(), 2u);
  EXPECT_EQ(c.id, link.requests().back().id);
}

TEST_F(HeldLink, ACompletionThatComesLaterEndsTheWait) {
  // The zero timer can fire only once Transact runs the event loop. By then the request is
  // recorded, so Last() names the one being waited for.
  QTimer::singleShot(0, &link, [&] { link.Complete(Last(), Outcome::Answered, {7}); });
  const Completion c = link.Transact(Request::Read(CH1_VOLT, 1), 60s, Lane::InOrder);
  EXPECT_EQ(c.outcome, Outcome::Answered);
  EXPECT_EQ(c.registers, std::vector<uint16_t>{7});
  EXPECT_EQ(link.requests().back().lane, Lane::InOrder);
}

TEST_F(HeldLink, AWaitCutShortSaysHowAndTheLateCompletionGoesOnlyToCompleted) {
  struct Case {
    const char* name;
    std::function<void(FakeLink&)> cut;  // runs from the event loop, inside the wait
    std::chrono::milliseconds timeout;
    Outcome outcome;
  };
  // The two cut cases get 60 s so that their outcome cannot be confused with a time-out; the first
  // case cuts nothing and lets its 20 ms run out.
  const Case cases[] = {
      {"time-out", [](FakeLink&) {}, 20ms, Outcome::TimedOut},
      {"cancelled", [](FakeLink& l) { l.CancelWaits(); }, 60s, Outcome::Cancelled},
      {"serial closed", [](FakeLink& l) { emit l.serialStateChanged(false); }, 60s, Outcome::LinkDown},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    QTimer::singleShot(0, &link, [&] { k.cut(link); });
    const Completion c = link.Transact(Request::Write(DAC_VOLT_MV, 5), k.timeout);
    EXPECT_EQ(c.outcome, k.outcome);
    EXPECT_EQ(c.id, Last());
    EXPECT_EQ(c.function, kFnWriteRegister);
    std::vector<Completion> seen;
    // Declared after seen and so destroyed before it: the connection ends with each round, and no
    // later completion writes to a dead vector or is counted in the next case.
    QObject ctx;
    QObject::connect(&link, &InstrumentLink::completed, &ctx, [&](const Completion& l) { seen.push_back(l); });
    // The wait has already returned, yet completing the same id must still emit completed exactly
    // once.
    link.Complete(Last(), Outcome::Answered);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, c.id);
  }
}

TEST_F(HeldLink, AwaitWaitsForAJobAndIsEmptyWhenCut) {
  QTimer::singleShot(0, &link, [&] { link.Complete(Last(), Outcome::Answered); });
  const auto done = link.Await([&](InstrumentLink::Done d) { return link.PostReadback(0, 16, {}, std::move(d)); }, 60s);
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->isJob);
  // Nothing completes the search, so the 10 ms run out and the optional comes back empty.
  EXPECT_FALSE(link.Await([&](InstrumentLink::Done d) { return link.PostSearch(std::move(d)); }, 10ms));
}

}  // namespace
