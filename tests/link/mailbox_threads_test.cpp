// The mailbox handed over between a posting thread and the worker thread:
// no torn command, and the last post before the worker looks is the one
// taken. Meant to run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "link/mailbox.h"

using namespace korvato;

TEST(MailboxThreads, CommandsArriveWholeAcrossThreads) {
  Mailbox mb;
  std::atomic<bool> done{false};
  std::thread poster([&] {
    uint16_t values[64];
    for (uint16_t i = 1; i <= 20000; ++i) {
      for (auto& v : values) v = i;
      mb.PostWriteBlock(i, 64, values);
    }
    done = true;
  });
  int taken = 0;
  uint16_t last = 0;
  while (!done || mb.Posted()) {
    if (auto c = mb.Take()) {
      ++taken;
      ASSERT_EQ(c->command, uint32_t(kCmdWriteBlock));
      const Request& r = c->request;
      ASSERT_EQ(r.count, 64);
      for (int k = 0; k < 64; ++k) ASSERT_EQ(r.values[k], r.start) << "torn command";
      ASSERT_GT(r.start, last) << "an older post came after a newer one";
      last = r.start;
    }
  }
  poster.join();
  EXPECT_GT(taken, 0);
  EXPECT_EQ(last, 20000);  // the final post is never lost
}
