// The command logic on the fake link: what read and write send, print and
// report, and how a refusal ends them, with no process and no simulator.
#include <gtest/gtest.h>

#include "cli/commands_registers.h"
#include "cli/errors.h"
#include "fake_link.h"
#include "link/registers.h"

namespace korvato::test {
namespace {

using cli::Failure;

// What a command reported, as the user would read it.
struct RecordedReport : cli::Report {
  // Lines are recorded even with JSON on, so a test can check the text and the document of the
  // same command.
  bool Json() const override { return true; }
  void Line(const std::string& text) override { lines.push_back(text); }
  void Log(const std::string& text) override { logs.push_back(text); }
  void Note(const std::string&) override {}
  void Trace(const std::string&) override {}
  void Progress(const std::string&, int) override {}
  void Document(const nlohmann::json& j) override { documents.push_back(j); }
  const std::vector<std::string>& LogLines() const override { return logs; }
  std::vector<std::string> lines, logs;
  std::vector<nlohmann::json> documents;
};

struct CommandsOnFake : ::testing::Test {
  FakeLink link;
  RecordedReport out;
  cli::Connection connection;
  // Must stay below the three members it is built from, because members are initialised in the
  // order they are declared.
  cli::Session session{link, connection, out};
};

TEST_F(CommandsOnFake, OneValueIsASingleWriteAndSeveralOneBlockWrite) {
  // The values cover the unsigned range: 0x1234 prints as 4660 and 0xFFFF as 65535, not as -1.
  cli::WriteRegisters(session, DSO_TRIG_LEVEL, {0x1234, 77, 0xFFFF}, out);
  ASSERT_EQ(link.requests().size(), 1u);
  EXPECT_EQ(link.requests()[0].kind, FakeLink::Kind::WriteBlock);
  EXPECT_EQ(link.requests()[0].reg, DSO_TRIG_LEVEL);
  EXPECT_EQ(link.requests()[0].values, (std::vector<uint16_t>{0x1234, 77, 0xFFFF}));
  EXPECT_EQ(out.lines.back(), "wrote 4660 77 65535 to DSO_TRIG_LEVEL (0x0208)");
  EXPECT_EQ(out.documents.back()["values"], (nlohmann::json{0x1234, 77, 0xFFFF}));

  cli::WriteRegisters(session, DAC_VOLT_MV, {1500}, out);
  // The link still holds the block write from above, so the newest request is the one to look at.
  EXPECT_EQ(link.requests().back().kind, FakeLink::Kind::Write);
  EXPECT_EQ(link.requests().back().values, (std::vector<uint16_t>{1500}));
}

TEST_F(CommandsOnFake, AReadShowsEachRegisterAndTheFloatOfAPair) {
  link.answer = [](const FakeLink::Request&) {
    Completion c;
    // The first register is the upper half of the float: 0x3FC0 and 0x0000 make 0x3FC00000,
    // exponent 127 and fraction 0.5. The value 1.5 is exact in binary, so the test can compare it
    // with plain equality.
    c.registers = {0x3FC0, 0x0000};  // 1.5
    return std::optional<Completion>(c);
  };
  cli::ReadRegisters(session, CH1_VOLT, 2, out);
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_NE(out.lines[0].find("CH1_VOLT"), std::string::npos) << out.lines[0];
  EXPECT_NE(out.lines[0].find("float 1.5"), std::string::npos) << out.lines[0];
  EXPECT_EQ(out.documents.back()["floats"]["CH1_VOLT"], 1.5);
  EXPECT_EQ(out.documents.back()["values"], (nlohmann::json{0x3FC0, 0}));
}

TEST_F(CommandsOnFake, ARefusalOrAShortReplyEndsTheCommandWithWhy) {
  // The exception code counts just for the first case. The second is answered with no registers
  // although one was asked for, which makes it short.
  const struct {
    Outcome outcome;
    uint8_t code;
    std::vector<uint16_t> registers;
    const char* message;
  } cases[] = {
      {Outcome::Exception, 2, {}, "the instrument refused the read of 0x7000: exception 2 (illegal data address)"},
      {Outcome::Answered, 0, {}, "the reply to the read of 0x7000 is short"},
      {Outcome::Replaced, 0, {}, "the read of 0x7000: a later request took its place"},
  };
  for (const auto& k : cases) {
    // Holds the loop's case by reference, so each turn installs a new answer before it reads.
    link.answer = [&](const FakeLink::Request&) {
      Completion c;
      c.outcome = k.outcome;
      c.exceptionCode = k.code;
      c.registers = k.registers;
      return std::optional<Completion>(c);
    };
    try {
      cli::ReadRegisters(session, 0x7000, 1, out);
      // Reached when the read returns normally, which is the failure here: each of these outcomes
      // has to throw.
      ADD_FAILURE() << k.message;
    } catch (const Failure& e) {
      EXPECT_STREQ(e.what(), k.message);
    }
  }
  // None of the refused reads may have printed a line before it threw.
  EXPECT_TRUE(out.lines.empty());
}

}  // namespace
}  // namespace korvato::test
