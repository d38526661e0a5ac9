#include "panels/model/scope_cursors.h"

#include <cmath>

#include "panels/model/scope_mode.h"

namespace korvato {
namespace {

bool IsTimeCursor(Cursor c) { return c == Cursor::T1 || c == Cursor::T2; }

// A negative zero shows as "0.000", as the readings column shows it.
QString Fixed3(double v, const char* unit) {
  return QString::asprintf("%0.3f", v == 0 ? 0.0 : v) + QString::fromLatin1(unit);
}

}  // namespace

void ScopeCursors::Pick(Cursor c, const ScopePoint& at) {
  follow_[size_t(c)] = true;
  at_[size_t(c)] = IsTimeCursor(c) ? at.x : at.y1;
}

std::optional<double> ScopeCursors::position(Cursor c) const { return at_[size_t(c)]; }

bool ScopeCursors::Move(const ScopePoint& p) {
  bool moved = false;
  for (int i = 0; i < kCursorCount; ++i) {
    if (!follow_[size_t(i)]) continue;
    at_[size_t(i)] = IsTimeCursor(Cursor(i)) ? p.x : p.y1;
    moved = true;
  }
  return moved;
}

void ScopeCursors::Press(MarkerButton button, const ScopePoint& p) {
  const Marker m{float(p.x), float(p.y1), float(p.y2)};
  if (button == MarkerButton::Left) t1_ = m;
  if (button == MarkerButton::Right) t2_ = m;
}

QString ScopeCursors::NowText(double value) { return Fixed3(value, ""); }

MarkerReadouts ScopeCursors::Readouts(int mode) const {
  MarkerReadouts r;
  r.t1Now = NowText(double(t1_.x));
  r.t2Now = NowText(double(t2_.x));
  if (mode != int(DsoMode::LowSpeedMultichannel)) {
    r.ch1Diff = Fixed3(double(t1_.y1 - t2_.y1), ChannelUnit(mode, 0));
    r.ch2Diff = Fixed3(double(t1_.y2 - t2_.y2), ChannelUnit(mode, 1));
  }
  const float dt = std::fabs(t2_.x - t1_.x);
  r.t2t1Diff = Fixed3(double(dt), "us");
  r.t2t1Freq = Fixed3(dt == 0 ? 0.0 : 1e6 / double(dt), "Hz");
  return r;
}

}  // namespace korvato
