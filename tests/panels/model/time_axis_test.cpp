#include "panels/model/time_axis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvato {
namespace {

// Labels 7 pixels a character, as a small font draws digits.
double Width(const std::string& s) { return 7.0 * double(s.size()); }

TEST(TimeAxis, UnitFromTheSpan) {
  const struct {
    double span;
    const char* unit;
  } cases[] = {{500e-9, "ns"}, {1e-6, "\xC2\xB5s"}, {1.3e-3 * 0.5, "\xC2\xB5s"}, {16.4e-3, "ms"},
               {10.24, "s"},   {1.0, "s"},          {999e-3, "ms"}};
  for (const auto& c : cases) EXPECT_STREQ(TimeUnitFor(c.span).name, c.unit) << c.span;
}

TEST(TimeAxis, TicksNeverCollide) {
  // Captures from 1K at 5 MHz to 16K at 100 Hz, on a narrow and a wide axis.
  const double spans[] = {1023 / 5e6, 16383 / 1e6, 16383 / 100.0, 2e-6, 3.7e-3};
  for (const double span : spans)
    for (const double pixels : {180.0, 900.0}) {
      const TimeTicks t = TimeAxisTicks(0, span, pixels, Width);
      ASSERT_GE(t.at.size(), 2u) << span << " " << pixels;
      const double m = t.step / std::pow(10, std::floor(std::log10(t.step) + 1e-9));
      EXPECT_TRUE(std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6) << t.step;
      double widest = 0;
      for (const auto& l : t.labels) widest = std::max(widest, Width(l));
      EXPECT_GE(pixels * t.step / span, widest + 12) << span << " " << pixels;
      // One step finer would have collided, or it would have been taken.
      EXPECT_LE(t.at.size(), size_t(pixels / (widest + 12)) + 2);
      // Neighbouring labels differ: enough decimals for the step.
      for (size_t i = 1; i < t.labels.size(); ++i) EXPECT_NE(t.labels[i], t.labels[i - 1]);
    }
}

TEST(TimeAxis, LabelsInTheUnitOfTheSpan) {
  const TimeTicks t = TimeAxisTicks(0, 16383 / 1e6, 600, Width);  // 16K at 1 MHz
  EXPECT_STREQ(t.unit.name, "ms");
  EXPECT_EQ(t.labels.front(), "0");
  EXPECT_DOUBLE_EQ(t.step, 1e-3);  // 37.5 pixels a tick hold "16"
  EXPECT_EQ(t.labels[1], "1");
  EXPECT_DOUBLE_EQ(TimeAxisTicks(0, 16383 / 1e6, 300, Width).step, 2e-3);
  const TimeTicks fine = TimeAxisTicks(-1e-6, 1e-6, 600, Width);
  EXPECT_STREQ(fine.unit.name, "\xC2\xB5s");
  EXPECT_EQ(fine.labels.front(), "-1.0");
  EXPECT_TRUE(TimeAxisTicks(1, 1, 600, Width).at.empty());
  const TimeRange r = FitCapture(16384, 1e6);
  EXPECT_DOUBLE_EQ(r.lowerS, 0);
  EXPECT_DOUBLE_EQ(r.upperS, 16383e-6);
}

}  // namespace
}  // namespace korvato
