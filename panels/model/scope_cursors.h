#pragma once
// The oscilloscope's cursors and markers without widgets: which cursor lines
// follow the mouse and where they stand, the two markers a mouse button sets,
// and the texts of their readouts in the measurement mode's units.
#include <QString>
#include <array>
#include <optional>

namespace korvato {

// A point of the chart in its units: time (µs), CH1 on the left axis, CH2 on
// the right.
struct ScopePoint {
  double x = 0, y1 = 0, y2 = 0;
};

// The four cursor lines: T1, T2 stand at a time, Y1, Y2 at a CH1 value.
enum class Cursor { T1, T2, Y1, Y2 };
inline constexpr int kCursorCount = 4;

enum class MarkerButton { Left, Right, Other };

// The labels' texts: LabelT1Now, LabelT2Now, LabelCh1Diff, LabelCh2Diff,
// LabelT2T1Diff, LabelT2T1Freq.
struct MarkerReadouts {
  QString t1Now, t2Now, ch1Diff, ch2Diff, t2t1Diff, t2t1Freq;
};

class ScopeCursors {
 public:
  // Held as 32-bit floats, as the instrument's own tools hold them.
  struct Marker {
    float x = 0, y1 = 0, y2 = 0;
  };

  // A click on the cursor's caption: it follows the mouse from now on and
  // stands at `at` until the mouse moves.
  void Pick(Cursor c, const ScopePoint& at);
  bool following(Cursor c) const { return follow_[size_t(c)]; }
  // The time (T) or CH1 value (Y) the line stands at; none before its pick.
  std::optional<double> position(Cursor c) const;

  // The mouse moved over a chart: following lines go with it. True when one
  // moved.
  bool Move(const ScopePoint& p);
  // A mouse button went down: the left sets marker T1, the right marker T2.
  void Press(MarkerButton button, const ScopePoint& p);

  const Marker& t1() const { return t1_; }
  const Marker& t2() const { return t2_; }

  // LabelCH1Now / LabelCH2Now for a mouse position.
  static QString NowText(double value);
  // The differences T1 − T2 in the units of the measurement mode (none in
  // "低速多通道"), |T2 − T1| in µs and its frequency (0 Hz for no time).
  MarkerReadouts Readouts(int mode) const;

 private:
  std::array<bool, kCursorCount> follow_{};
  std::array<std::optional<double>, kCursorCount> at_{};
  Marker t1_, t2_;
};

}  // namespace korvato
