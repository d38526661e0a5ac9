// The connection watchdog's steps against a fake link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/connection_watchdog.h"

namespace korvato {
namespace {

// The defaults describe a healthy USB link. Tests change the fields between ticks to cause a
// fault, and calls records in order what the watchdog asked for.
struct FakeLink : WatchdogLink {
  bool usb = true, upgrade = false, inBoot = false, open = true, reopenWorks = true;
  int failures = 0;
  std::vector<std::string> calls;
  bool UsbSelected() const override { return usb; }
  bool UpgradeRunning() const override { return upgrade; }
  bool InBootLoader() const override { return inBoot; }
  bool ReopenSerial() override {
    calls.push_back("reopen");
    return reopenWorks;
  }
  bool SerialOpen() const override { return open; }
  int FailureCount() const override { return failures; }
  // Channels are numbered from 0 but recorded from 1, so channel 0 gives "range1".
  void SendRange(int ch) override { calls.push_back("range" + std::to_string(ch + 1)); }
  void CaptureStart() override { calls.push_back("start"); }
};

struct Step {
  int step;
  int interval;
};

// Drives the watchdog by hand, with no timer or waiting, and notes the step and interval it holds
// after each tick.
std::vector<Step> Ticks(ConnectionWatchdog& w, int ticks) {
  std::vector<Step> seen;
  for (int i = 0; i < ticks; ++i) {
    w.Tick();
    seen.push_back({w.step(), w.intervalMs()});
  }
  return seen;
}

TEST(Watchdog, UsbLinkIsOpenedAndSetUpThenWatched) {
  FakeLink link;
  ConnectionWatchdog w(link);
  const auto seen = Ticks(w, 6);
  // Step 4 is reached on the fourth tick and kept while the link is healthy. The two further ticks
  // add no call to the list checked below.
  const std::vector<std::pair<int, int>> want = {{1, 1000}, {2, 100}, {3, 100}, {4, 100}, {4, 100}, {4, 100}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(seen[i].step, want[i].first) << i;
    EXPECT_EQ(seen[i].interval, want[i].second) << i;
  }
  EXPECT_EQ(link.calls, (std::vector<std::string>{"reopen", "range1", "range2", "start"}));
}

TEST(Watchdog, ThreeUnansweredReadsOrAClosedPortStartOver) {
  for (const bool closePort : {false, true}) {
    FakeLink link;
    ConnectionWatchdog w(link);
    Ticks(w, 5);
    // Two failures are still tolerated in step 4; the third, or a closed port, sends the watchdog
    // back to step 0.
    link.failures = 2;
    w.Tick();
    EXPECT_EQ(w.step(), 4);
    if (closePort)
      link.open = false;
    else
      link.failures = 3;
    w.Tick();
    EXPECT_EQ(w.step(), 0);
    EXPECT_EQ(w.intervalMs(), 1000);
    link.calls.clear();
    link.open = true;
    // The fake does not clear its own counter, so the test does; otherwise the old failures would
    // still be reported after the restart.
    link.failures = 0;
    Ticks(w, 4);
    EXPECT_EQ(link.calls, (std::vector<std::string>{"reopen", "range1", "range2", "start"}));
  }
}

TEST(Watchdog, NetworkInterfacesStayInStepZero) {
  FakeLink link;
  link.usb = false;
  ConnectionWatchdog w(link);
  const auto seen = Ticks(w, 3);
  for (const Step& s : seen) {
    EXPECT_EQ(s.step, 0);
    EXPECT_EQ(s.interval, 1000);
  }
  EXPECT_TRUE(link.calls.empty());
}

TEST(Watchdog, FailedReopenIsRetriedAndSendsNothing) {
  // Refused at once, or found closed at the next tick.
  for (const bool atOnce : {true, false}) {
    FakeLink link;
    // With atOnce false, ReopenSerial() reports success while SerialOpen() stays false. Ticks 1
    // and 3 then reopen and ticks 2 and 4 fall back to step 0, which makes two calls in four
    // ticks.
    link.reopenWorks = !atOnce;
    link.open = false;
    ConnectionWatchdog w(link);
    Ticks(w, 4);
    EXPECT_EQ(w.step(), 0);
    EXPECT_EQ(w.intervalMs(), 1000);
    // Every tick tries, or every second one after finding the port closed.
    EXPECT_EQ(link.calls, std::vector<std::string>(atOnce ? 4 : 2, "reopen")) << atOnce;
  }
}

// A running upgrade, or an instrument left in its boot loader.
TEST(Watchdog, UpgradeAndBootLoaderFreezeEveryStep) {
  for (const bool upgrade : {true, false})
  for (int ticksBefore : {0, 1, 2, 3, 4}) {
    FakeLink link;
    ConnectionWatchdog w(link);
    Ticks(w, ticksBefore);
    // 0 to 4 ticks on a healthy link lead to steps 0 to 4, so the freeze is tried in each of them.
    const int step = w.step();
    link.calls.clear();
    link.upgrade = upgrade;
    link.inBoot = !upgrade;
    // A closed port or nine failures would normally send step 4 back to 0. That the step stays
    // shows that the upgrade and boot loader states take precedence over both.
    link.open = false;
    link.failures = 9;
    Ticks(w, 5);
    EXPECT_EQ(w.step(), step);
    EXPECT_TRUE(link.calls.empty()) << ticksBefore;
  }
}

}  // namespace
}  // namespace korvato
