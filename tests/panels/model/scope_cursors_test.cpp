#include "panels/model/scope_cursors.h"

#include <gtest/gtest.h>

namespace korvato {
namespace {

TEST(ScopeCursors, ReadoutsInEachMeasurementMode) {
  ScopeCursors c;
  c.Press(MarkerButton::Left, {100.25, 3.5, -1.0});
  c.Press(MarkerButton::Right, {350.25, 1.25, 2.0});
  c.Press(MarkerButton::Other, {999, 9, 9});  // the middle button sets no marker
  const struct {
    int mode;
    const char *ch1, *ch2;
  } cases[] = {{0, "2.250V", "-3.000V"}, {1, "2.250mA", "-3.000V"}, {2, "", ""}};
  for (const auto& k : cases) {
    const MarkerReadouts r = c.Readouts(k.mode);
    EXPECT_EQ(r.ch1Diff, QString::fromLatin1(k.ch1)) << k.mode;
    EXPECT_EQ(r.ch2Diff, QString::fromLatin1(k.ch2)) << k.mode;
    EXPECT_EQ(r.t1Now, QStringLiteral("100.250"));
    EXPECT_EQ(r.t2Now, QStringLiteral("350.250"));
    EXPECT_EQ(r.t2t1Diff, QStringLiteral("250.000us"));
    EXPECT_EQ(r.t2t1Freq, QStringLiteral("4000.000Hz"));
  }
  // T2 before T1 gives the same span.
  c.Press(MarkerButton::Left, {600.25, 0, 0});
  EXPECT_EQ(c.Readouts(0).t2t1Diff, QStringLiteral("250.000us"));
}

TEST(ScopeCursors, TwoMarkersAtOneTimeGiveNoFrequency) {
  ScopeCursors c;
  EXPECT_EQ(c.Readouts(0).t2t1Freq, QStringLiteral("0.000Hz"));  // both still at 0
  c.Press(MarkerButton::Left, {42.5, 1, 1});
  c.Press(MarkerButton::Right, {42.5, -1, 1});
  const MarkerReadouts r = c.Readouts(0);
  EXPECT_EQ(r.t2t1Diff, QStringLiteral("0.000us"));
  EXPECT_EQ(r.t2t1Freq, QStringLiteral("0.000Hz"));
  EXPECT_EQ(r.ch1Diff, QStringLiteral("2.000V"));
  EXPECT_EQ(r.ch2Diff, QStringLiteral("0.000V"));
}

TEST(ScopeCursors, PickedCursorsFollowTheMouse) {
  ScopeCursors c;
  EXPECT_FALSE(c.Move({1, 2, 3}));  // none picked: nothing follows
  EXPECT_FALSE(c.position(Cursor::T1));
  c.Pick(Cursor::T2, {10, 0.5, 0});
  c.Pick(Cursor::Y1, {10, 0.5, 0});
  EXPECT_EQ(c.position(Cursor::T2), 10);
  EXPECT_EQ(c.position(Cursor::Y1), 0.5);
  EXPECT_TRUE(c.Move({20, -1.5, 7}));
  EXPECT_EQ(c.position(Cursor::T2), 20);    // a time cursor takes the time
  EXPECT_EQ(c.position(Cursor::Y1), -1.5);  // a level cursor CH1's value
  EXPECT_TRUE(c.following(Cursor::T2));
  EXPECT_FALSE(c.following(Cursor::T1));
  EXPECT_FALSE(c.position(Cursor::T1));
  EXPECT_FALSE(c.position(Cursor::Y2));
  EXPECT_EQ(ScopeCursors::NowText(-0.0), QStringLiteral("0.000"));
  EXPECT_EQ(ScopeCursors::NowText(-12.3456), QStringLiteral("-12.346"));
}

}  // namespace
}  // namespace korvato
