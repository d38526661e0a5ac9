// The command line's own parsers: register names, connection
// options, the capture set-up and the reply cutter of the raw commands.
#include <gtest/gtest.h>

#include <functional>

#include "cli/capture_setup.h"
#include "cli/connection.h"
#include "cli/errors.h"
#include "cli/exception_text.h"
#include "cli/register_names.h"
#include "link/crc.h"
#include "link/frame.h"

namespace korvato::cli {
namespace {

TEST(RegisterNames, NamesAndNumbers) {
  const struct {
    const char* text;
    std::optional<uint16_t> reg;
  } cases[] = {
      {"CH1_VOLT", 0x000C},        {"ch1_volt", 0x000C},           {"0x000C", 0x000C},       {"12", 0x000C},
      {"DSO_RUN", 0x020E},         {"GPIO_DIR_D3", 0x0143},        {"NET_SYS_PORT", 0xFF14}, {"0xFFFF", 0xFFFF},
      {"CH1_VOLTS", std::nullopt}, {"GPIO_DIR_D10", std::nullopt}, {"65536", std::nullopt},  {"-1", std::nullopt},
      {"", std::nullopt},          {"0x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRegister(c.text), c.reg) << c.text;
  EXPECT_EQ(RegisterInfoAt(0x000C).name, "CH1_VOLT");
  EXPECT_EQ(RegisterInfoAt(0x000C).kind, RegisterKind::Float);
  EXPECT_EQ(RegisterInfoAt(0x0145).name, "GPIO_DIR_D5");
  EXPECT_EQ(RegisterInfoAt(0x7777).name, "");
}

TEST(RegisterNames, Coils) {
  EXPECT_EQ(ParseCoil("3"), 3);
  EXPECT_EQ(ParseCoil("D9"), 9);
  EXPECT_EQ(ParseCoil("gpio_out_d2"), 2);
  EXPECT_EQ(ParseCoil("D10"), std::nullopt);
  EXPECT_EQ(ParseCoil("x"), std::nullopt);
}

// Labels and plain numbers name the same choice; what is refused lists the
// choices as the user may type them (the depths the page window holds).
TEST(CaptureSetUp, ChoicesByLabelOrNumber) {
  EXPECT_EQ(ParseRate("1m"), 12);
  EXPECT_EQ(ParseRate("5000000"), 14);
  EXPECT_EQ(ParseDepth("128K"), 7);
  EXPECT_EQ(ParseDepth("2048"), 1);
  EXPECT_EQ(ParseRange("±800mV"), 4);
  EXPECT_EQ(ParseRange("7"), 7);
  const struct {
    std::function<void()> parse;
    const char* message;
  } refused[] = {
      {[] { ParseRate("3M"); },
       "--rate: '3M' is none of 100, 200, 500, 1K, 2K, 5K, 10K, 20K, 50K, 100K, 200K, 500K, 1M, 2M, 5M"},
      {[] { ParseDepth("256K"); }, "--depth: '256K' is none of 1K, 2K, 4K, 8K, 16K, 32K, 64K, 128K"},
      {[] { ParseRange("20V"); },
       "range '20V' is none of 13.8V, 6.4V, 3.2V, 1.6V, 800mV, 400mV, 200mV, 100mV (or 0 … 7)"},
  };
  for (const auto& r : refused) {
    try {
      r.parse();
      ADD_FAILURE() << "accepted: " << r.message;
    } catch (const UsageError& e) {
      EXPECT_STREQ(e.what(), r.message);
    }
  }
}

// Samples and times pick the smallest depth that holds them and keep that
// many; the set-up then sends that depth and the rate in its block.
TEST(CaptureSetUp, SamplesAndTimesPickTheDepth) {
  CaptureSetup s;
  ParseSamples("3000", s);
  EXPECT_EQ(s.acquisition.depthIndex, 2);
  EXPECT_EQ(s.Depth(), 4096u);
  EXPECT_EQ(s.Samples(), 3000u);
  s.acquisition.rateIndex = ParseRate("2M");
  ParseTime("1ms", s);
  EXPECT_EQ(s.Samples(), 2000u);
  EXPECT_EQ(s.Depth(), 2048u);
  EXPECT_EQ(s.AcquisitionBlock()[DSO_SAMPLE_RATE - DSO_MODE], 13);
  EXPECT_EQ(s.AcquisitionBlock()[DSO_SAMPLE_SIZE - DSO_MODE], 1);
  EXPECT_THROW(ParseSamples("131073", s), UsageError);
}

TEST(Connection, Resolves) {
  ConnectionOptions o;
  o.udp = {"127.0.0.1:4000"};
  Connection c = ResolveConnection(o);
  EXPECT_EQ(c.host, "127.0.0.1");
  EXPECT_EQ(c.port, 4000);
  o.udp = {"localhost"};
  c = ResolveConnection(o);
  EXPECT_EQ(c.Describe(), "127.0.0.1:30010");
  o.udp = {":5000"};  // a search names only the port
  EXPECT_EQ(ResolveConnection(o, false).port, 5000);
  o.udp.clear();
  o.serial = "/tmp/tty";
  EXPECT_TRUE(ResolveConnection(o).serial);
}

TEST(Connection, RefusesWhatCannotBeReached) {
  const struct {
    std::string udp, serial, broadcast;
    int timeout;
  } cases[] = {
      {"", "", "255.255.255.255", 1000},                   // no instrument named
      {"127.0.0.1", "/tmp/tty", "255.255.255.255", 1000},  // both
      {"instrument.local", "", "255.255.255.255", 1000},   // a name the link cannot send to
      {"127.0.0.1:0", "", "255.255.255.255", 1000},
      {"127.0.0.1:70000", "", "255.255.255.255", 1000},
      {"127.0.0.256", "", "255.255.255.255", 1000},
      {"127.0.0.1", "", "everyone", 1000},
      {"127.0.0.1", "", "127.0.0.1", 0},
  };
  for (const auto& c : cases) {
    ConnectionOptions o;
    if (!c.udp.empty()) o.udp = {c.udp};
    o.serial = c.serial;
    o.broadcast = c.broadcast;
    o.timeoutMs = c.timeout;
    EXPECT_THROW(ResolveConnection(o), UsageError) << c.udp << " " << c.serial << " " << c.broadcast;
  }
}

TEST(ExceptionText, NamesTheKnownCodes) {
  EXPECT_EQ(ExceptionText(2), "exception 2 (illegal data address)");
  EXPECT_EQ(ExceptionText(9), "exception 9");
}

}  // namespace
}  // namespace korvato::cli
