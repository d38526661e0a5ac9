#include "panels/model/trace_decimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace korvato {
namespace {

// Noise with a one-sample spike, the kind a column must never lose.
std::vector<float> Signal(size_t n) {
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = float(std::sin(double(i) * 0.013) + 0.2 * std::sin(double(i) * 2.9));
  s[n / 3] = 7.5f;
  s[n / 3 + 1] = -7.5f;
  return s;
}

// What a column of pixels shows is the span from its lowest to its highest
// sample; the points must give the same span for every column, be samples
// themselves (at their own times) and run left to right.
TEST(TraceDecimation, EachColumnKeepsItsExtremesAsSamples) {
  const struct {
    size_t samples;
    double lo, hi;  // view, in sample times (dx 0.2, x0 -3)
    int columns;
  } cases[] = {
      {16384, -3, -3 + 16383 * 0.2, 900},   // the whole capture
      {262144, -3, -3 + 262143 * 0.2, 640}, // the largest depth
      {16384, 1000, 1400.3, 300},           // zoomed in, between samples
      {16384, -500, 5000, 97},              // wider than the capture
  };
  for (const auto& c : cases) {
    const std::vector<float> s = Signal(c.samples);
    std::vector<TracePoint> out;
    DecimateTrace(s, -3, 0.2, c.lo, c.hi, c.columns, out);
    ASSERT_GE(out.size(), 2u);
    EXPECT_LE(out.size(), size_t(2 * c.columns + 2)) << c.samples;
    for (size_t k = 0; k < out.size(); ++k) {
      const double i = (out[k].x + 3) / 0.2;
      ASSERT_NEAR(i, std::round(i), 1e-6);
      ASSERT_EQ(out[k].y, double(s[size_t(std::round(i))]));
      if (k) {
        ASSERT_GT(out[k].x, out[k - 1].x);
      }
    }
    // The line reaches both edges of the view (or the capture's ends).
    EXPECT_LE(out.front().x, std::max(c.lo, -3.0));
    EXPECT_GE(out.back().x, std::min(c.hi, -3 + double(c.samples - 1) * 0.2));
    const double width = (c.hi - c.lo) / c.columns;
    for (int col = 0; col < c.columns; ++col) {
      const double x1 = c.lo + col * width, x2 = x1 + width;
      float lo = 1e9f, hi = -1e9f, plo = 1e9f, phi = -1e9f;
      for (size_t i = 0; i < s.size(); ++i) {
        const double x = -3 + double(i) * 0.2;
        if (x >= x1 && x < x2) lo = std::min(lo, s[i]), hi = std::max(hi, s[i]);
      }
      for (const TracePoint& p : out)
        if (p.x >= x1 && p.x < x2) plo = std::min(plo, float(p.y)), phi = std::max(phi, float(p.y));
      if (lo > hi) continue;  // no sample in this column
      ASSERT_EQ(plo, lo) << c.samples << " column " << col;
      ASSERT_EQ(phi, hi) << c.samples << " column " << col;
    }
  }
}

TEST(TraceDecimation, FewSamplesAreDrawnAsTheyAre) {
  const std::vector<float> s = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::vector<TracePoint> out;
  DecimateTrace(s, 0, 1, 2.5, 6.5, 800, out);
  ASSERT_EQ(out.size(), 6u);  // 2 … 7: one beyond each edge
  EXPECT_EQ(out.front().x, 2);
  EXPECT_EQ(out.back().y, 8);
  DecimateTrace(s, 0, 1, -100, 100, 800, out);
  EXPECT_EQ(out.size(), s.size());
}

TEST(TraceDecimation, NothingToDrawGivesNoPoints) {
  const std::vector<float> s(100, 1.0f);
  std::vector<TracePoint> out = {{1, 1}};
  const struct {
    std::span<const float> samples;
    double dx, lo, hi;
    int columns;
  } cases[] = {{{}, 1, 0, 10, 100},          {s, 0, 0, 10, 100},  {s, 1, 10, 0, 100},
               {s, 1, 0, 10, 0},             {s, NAN, 0, 10, 50}, {s, 1, -INFINITY, 10, 50},
               {s, 1, 0, NAN, 50}};
  for (const auto& c : cases) {
    DecimateTrace(c.samples, 0, c.dx, c.lo, c.hi, c.columns, out);
    EXPECT_TRUE(out.empty()) << c.dx << " " << c.lo << " " << c.hi << " " << c.columns;
  }
}

}  // namespace
}  // namespace korvato
