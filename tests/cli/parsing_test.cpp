// The command line's own parsers: register names, connection
// options and the reply cutter of the raw commands.
#include <gtest/gtest.h>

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
