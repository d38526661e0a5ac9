// The one reading of IPv4 texts: what the settings page, the command line,
// the link, the simulator and the print relay accept as an address.
#include "base/ipv4.h"

#include <gtest/gtest.h>

namespace korvato::testing {
namespace {

TEST(Ipv4, FourDecimalPartsOfZeroTo255AndNothingElse) {
  const struct {
    const char* text;
    bool ok;
    Ipv4Bytes value;
  } cases[] = {
      {"192.168.1.211", true, {192, 168, 1, 211}},
      {"0.0.0.0", true, {0, 0, 0, 0}},
      {"255.255.255.255", true, {255, 255, 255, 255}},
      {"010.001.2.3", true, {10, 1, 2, 3}},  // decimal, never octal
      // Would have travelled as 192.168.1.44 and moved the instrument.
      {"192.168.1.300", false, {}},
      {"256.0.0.1", false, {}},
      {"-1.0.0.1", false, {}},
      {"+1.0.0.1", false, {}},
      {"-1", false, {}},
      {"192.168.1", false, {}},
      {"127.1", false, {}},
      {"2130706433", false, {}},
      {"0x7f.0.0.1", false, {}},
      {"192.168.1.2.3", false, {}},
      {"192..1.2", false, {}},
      {"192.168.1.", false, {}},
      {".1.2.3", false, {}},
      {"192.168.1.2x", false, {}},
      {"192.168. 1.2", false, {}},
      {" 10.0.0.1", false, {}},
      {"10.0.0.1 ", false, {}},
      {"1000.0.0.1", false, {}},
      {"0001.0.0.1", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    const auto a = ParseIpv4(c.text);
    EXPECT_EQ(a.has_value(), c.ok) << c.text;
    if (a && c.ok) EXPECT_EQ(*a, c.value) << c.text;
  }
}

TEST(Ipv4, ValueIsHostOrderAndFormatsBack) {
  EXPECT_EQ(ParseIpv4Value("127.0.0.1"), 0x7F000001u);
  EXPECT_EQ(ParseIpv4Value("10.1.2.300"), std::nullopt);
  EXPECT_EQ(FormatIpv4(0xC0A801D3u), "192.168.1.211");
  EXPECT_EQ(FormatIpv4(Ipv4Bytes{0, 0, 0, 0}), "0.0.0.0");
  EXPECT_EQ(FormatIpv4(*ParseIpv4("010.001.2.3")), "10.1.2.3");
}

}  // namespace
}  // namespace korvato::testing
