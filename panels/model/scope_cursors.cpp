/*
 * Keeps the cursor lines and the click markers as plain values and formats their readouts. Pick
 * and Move update the lines, Press sets the markers, and Readouts combines the markers with trace
 * values that the caller looks up. Lines and markers do not affect each other; only Clear resets
 * both.
 */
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

// What a readout shows without a value.
QString None() { return QString::fromUtf8("\xE2\x80\x94"); }

}  // namespace

void ScopeCursors::Pick(Cursor c, const ScopePoint& at) {
  // Stays set until Clear, so several picked lines can follow the mouse together.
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

// Each click replaces the marker of its button; any other button changes nothing.
void ScopeCursors::Press(MarkerButton button, double x) {
  if (button == MarkerButton::Left) markers_[0] = float(x);
  if (button == MarkerButton::Right) markers_[1] = float(x);
}

void ScopeCursors::Clear() {
  follow_ = {};
  at_ = {};
  markers_ = {};
}

QString ScopeCursors::NowText(std::optional<double> value) { return value ? Fixed3(*value, "") : None(); }

MarkerReadouts ScopeCursors::Readouts(int mode, const TraceReader& trace) const {
  MarkerReadouts r;
  const auto& [t1, t2] = markers_;
  r.t1Now = t1 ? NowText(double(*t1)) : None();
  r.t2Now = t2 ? NowText(double(*t2)) : None();
  // In the low-speed mode both difference texts stay empty strings rather than dashes, and the
  // traces are not asked.
  if (mode != int(DsoMode::LowSpeedMultichannel))
    for (int ch = 0; ch < 2; ++ch) {
      // A trace is asked only where its marker is set; one missing value is enough for the dash.
      const auto v1 = t1 ? trace(ch, double(*t1)) : std::nullopt, v2 = t2 ? trace(ch, double(*t2)) : std::nullopt;
      (ch == 0 ? r.ch1Diff : r.ch2Diff) = v1 && v2 ? Fixed3(*v1 - *v2, ChannelUnit(mode, ch)) : None();
    }
  if (!t1 || !t2) {
    r.t2t1Diff = r.t2t1Freq = None();
    return r;
  }
  // Markers at 10 and 30 give "20.000us" and, from 1e6 / 20, "50000.000Hz", whichever of the two
  // is earlier.
  const float dt = std::fabs(*t2 - *t1);
  r.t2t1Diff = Fixed3(double(dt), "us");
  r.t2t1Freq = Fixed3(dt == 0 ? 0.0 : 1e6 / double(dt), "Hz");
  return r;
}

}  // namespace korvato
