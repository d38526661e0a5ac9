// The texts pages make of the link's events: the readings column's formats
// and the search list's lines.
#include <gtest/gtest.h>

#include "link/instrument_state.h"
#include "panels/found_device_text.h"
#include "panels/measurement_text.h"

using namespace korvato;

namespace {

// Each number is right-aligned in eight characters before its unit, so 1.2344 becomes three spaces
// and 1.234, and negative zero loses its sign.
TEST(PageTexts, ReadingsInTheirLabelsFormats) {
  const struct {
    int index;
    float value;
    // Held as UTF-8 for Ω and ℃, hence the fromUtf8 below.
    const char* text;
  } cases[] = {
      {0, 1.2344f, "   1.234V"},  {1, -2.5f, "  -2.500V"},     {3, 150.25f, "  150.25mA"},
      {6, 10.0f, "  10.000KΩ"}, {7, 25.5f, "   25.50℃"},    {4, -0.0f, "   0.000V"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadingText(c.index, c.value), QString::fromUtf8(c.text)) << c.index;
  EXPECT_EQ(RawText(1.0f), QStringLiteral("     1.0"));
  EXPECT_EQ(RawText(-0.0f), QStringLiteral("     0.0"));  // not "-0.0"
  EXPECT_STREQ(ReadingLabel(7), "LabelNTC_Temp");
  EXPECT_STREQ(RawLabel(6), "LabelNTC_Adc");
  // QString's == treats null and empty alike, so either result passes.
  EXPECT_EQ(ReadingText(8, 1.0f), QString());  // past the column
}

TEST(PageTexts, FoundDeviceLine) {
  FoundDevice d;
  d.mac = {0x02, 0, 0, 0, 0, 0x01};
  d.ip = {127, 0, 0, 1};
  // Versions print as four hex digits with leading zeros kept: 0x0102 gives 0102.
  d.hardVer = 0x0102;
  d.softVer = 0x0304;
  // Passing the time in keeps the expected line independent of the clock.
  EXPECT_EQ(FoundDeviceLine(d, QTime(9, 5, 7)),
            QStringLiteral("09:05:07, MAC = 02-00-00-00-00-01,IP = 127.0.0.1,HardVer = 0102,SoftVer = 0304"));
  EXPECT_EQ(FoundCountText(3), QStringLiteral("已扫描到: 3"));
}

}  // namespace
