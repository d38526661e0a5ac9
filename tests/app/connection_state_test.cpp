// "联机状态：" from the link's completions: answering, silent for N s, closed.
#include "app/connection_state.h"

#include <gtest/gtest.h>

namespace korvato::testing {
namespace {

TEST(ConnectionState, SaysWhetherTheInstrumentAnswersFromTheCompletions) {
  ConnectionState s;
  const QString where = QStringLiteral("以太网 127.0.0.1");
  EXPECT_EQ(s.Text(where, true, 0), QStringLiteral("联机状态：以太网 127.0.0.1，等待应答"));
  const struct {
    Outcome outcome;
    int64_t atMs;
    int64_t shownAtMs;
    const char* state;
  } steps[] = {{Outcome::Answered, 100, 100, "仪器应答正常"},
               {Outcome::Replaced, 200, 200, "仪器应答正常"},  // says nothing of the link
               {Outcome::TimedOut, 1000, 1500, "仪器无应答 0 秒"},
               {Outcome::TimedOut, 3000, 5200, "仪器无应答 4 秒"},  // from the first miss on
               {Outcome::Exception, 6000, 6000, "仪器应答正常"},    // a refusal is an answer
               {Outcome::LinkDown, 7000, 7000, "端口已关闭"},
               {Outcome::Answered, 8000, 8000, "仪器应答正常"}};
  for (const auto& step : steps) {
    s.Note(step.outcome, step.atMs);
    EXPECT_EQ(s.Text(where, true, step.shownAtMs),
              QStringLiteral("联机状态：以太网 127.0.0.1，") + QString::fromUtf8(step.state))
        << step.atMs;
  }
  EXPECT_EQ(s.Text(QStringLiteral("USB /dev/ttyACM0"), false, 9000),
            QStringLiteral("联机状态：USB /dev/ttyACM0，端口已关闭"));
  // A boot loader is not read: no count of silence, until it is left.
  s.SetInBoot(true);
  s.Note(Outcome::TimedOut, 9000);
  EXPECT_EQ(s.Text(QStringLiteral("USB /dev/ttyACM0"), true, 12000),
            QStringLiteral("联机状态：USB /dev/ttyACM0，仪器在Boot中，未读取"));
  EXPECT_EQ(s.Text(QStringLiteral("USB /dev/ttyACM0"), false, 12000),
            QStringLiteral("联机状态：USB /dev/ttyACM0，端口已关闭"));
  s.SetInBoot(false);
  EXPECT_EQ(s.Text(QStringLiteral("USB /dev/ttyACM0"), true, 12000),
            QStringLiteral("联机状态：USB /dev/ttyACM0，仪器无应答 3 秒"));
}

}  // namespace
}  // namespace korvato::testing
