/*
 * Checks the half height of a vertical axis centred on 0: Taller subtracts a step, Shorter adds
 * one, and the step is chosen anew from the current half.
 */
#include "panels/model/vertical_zoom.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvato {
namespace {

TEST(VerticalZoom, StepRule) {
  const struct {
    float half, step;
  } cases[] = {{0.05f, 0.1f}, {1, 0.1f},  {1.01f, 1},  {10, 1},      {10.5f, 10},
               {100, 10},     {101, 100}, {1000, 100}, {1001, 1000}, {50000, 1000}};
  // Each bound belongs to the finer band: 10 steps by 1, 10.5 by 10.
  for (const auto& c : cases) EXPECT_EQ(VerticalZoom::Step(c.half), c.step) << c.half;
}

TEST(VerticalZoom, TallerFromStartUpStopsJustBelowOneFifth) {
  VerticalZoom z;
  std::vector<float> seen;
  // Nine presses go from 10 to 1, eight more to about 0.2, and the last three must do nothing.
  for (int i = 0; i < 20; ++i) {
    z.Taller();
    seen.push_back(z.half());
  }
  const std::vector<float> whole = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(seen[i], whole[i]) << i;
  for (size_t i = 9; i < 17; ++i) EXPECT_NEAR(seen[i], 0.9 - 0.1 * double(i - 9), 1e-6) << i;
  // The float sum lands below 0.2, so a further press changes nothing.
  EXPECT_LT(seen[16], 0.2);
  EXPECT_GT(seen[16], 0.1999999);
  for (size_t i = 17; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[16]) << i;
  EXPECT_EQ(z.centre(), 0);
  EXPECT_DOUBLE_EQ(z.maximum(), double(seen[16]));
  EXPECT_DOUBLE_EQ(z.minimum(), -double(seen[16]));
}

TEST(VerticalZoom, ShorterAndReset) {
  VerticalZoom z(1000);
  // 1000 still steps by 100; from 1100 on the step is 1000.
  const float want[] = {1100, 2100, 3100};
  for (float w : want) {
    z.Shorter();
    EXPECT_EQ(z.half(), w);
  }
  VerticalZoom fromStart;
  fromStart.Shorter();
  EXPECT_EQ(fromStart.half(), 11);
  // Reset goes to 10, not to the constructor's 1000.
  z.Reset();
  EXPECT_EQ(z.half(), 10);
  EXPECT_EQ(z.minimum(), -10);
  EXPECT_EQ(z.maximum(), 10);
}

}  // namespace
}  // namespace korvato
