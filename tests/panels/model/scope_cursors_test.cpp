#include "panels/model/scope_cursors.h"

#include <gtest/gtest.h>

namespace korvato {
namespace {

// A trace that reads 1 V a microsecond on CH1 and the opposite on CH2, from
// 0 to 1000 µs.
std::optional<double> Ramp(int ch, double t) {
  if (t < 0 || t > 1000) return std::nullopt;
  return ch == 0 ? t / 100 : -t / 100;
}

TEST(ScopeCursors, ReadoutsReadTheTracesAtTheMarkers) {
  ScopeCursors c;
  c.Press(MarkerButton::Left, 350.25);
  c.Press(MarkerButton::Right, 100.25);
  c.Press(MarkerButton::Other, 999);  // the middle button sets no marker
  const struct {
    int mode;
    const char *ch1, *ch2;
  } cases[] = {{0, "2.500V", "-2.500V"}, {1, "2.500mA", "-2.500V"}, {2, "", ""}};
  for (const auto& k : cases) {
    const MarkerReadouts r = c.Readouts(k.mode, Ramp);
    EXPECT_EQ(r.ch1Diff, QString::fromLatin1(k.ch1)) << k.mode;
    EXPECT_EQ(r.ch2Diff, QString::fromLatin1(k.ch2)) << k.mode;
    EXPECT_EQ(r.t1Now, QStringLiteral("350.250"));
    EXPECT_EQ(r.t2Now, QStringLiteral("100.250"));
    EXPECT_EQ(r.t2t1Diff, QStringLiteral("250.000us"));
    EXPECT_EQ(r.t2t1Freq, QStringLiteral("4000.000Hz"));
  }
  // A marker past the trace has no value there; the times still read.
  c.Press(MarkerButton::Right, 1200);
  MarkerReadouts r = c.Readouts(0, Ramp);
  EXPECT_EQ(r.ch1Diff, QStringLiteral("\u2014"));
  EXPECT_EQ(r.t2t1Diff, QStringLiteral("849.750us"));
  // Two markers at one time: no frequency.
  c.Press(MarkerButton::Left, 1200);
  EXPECT_EQ(c.Readouts(0, Ramp).t2t1Freq, QStringLiteral("0.000Hz"));
}

TEST(ScopeCursors, ClearedOrUnsetMarkersShowNothing) {
  ScopeCursors c;
  const auto none = QStringLiteral("\u2014");
  EXPECT_EQ(c.Readouts(0, Ramp).t2t1Freq, none);
  c.Press(MarkerButton::Left, 10);
  c.Pick(Cursor::T2, {10, 0.5, 0});
  MarkerReadouts r = c.Readouts(0, Ramp);
  EXPECT_EQ(r.t1Now, QStringLiteral("10.000"));
  EXPECT_EQ(r.t2Now, none);
  EXPECT_EQ(r.ch1Diff, none);
  c.Clear();
  EXPECT_FALSE(c.marker(0));
  EXPECT_FALSE(c.position(Cursor::T2));
  EXPECT_FALSE(c.Move({20, 0, 0}));  // no longer following
  EXPECT_EQ(c.Readouts(0, Ramp).t1Now, none);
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
  EXPECT_EQ(ScopeCursors::NowText(std::nullopt), QStringLiteral("\u2014"));
}

}  // namespace
}  // namespace korvato
