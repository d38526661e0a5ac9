#pragma once
// The oscilloscope's cursors and markers without widgets: which cursor lines
// follow the mouse and where they stand, the two markers a mouse click sets,
// and the texts of their readouts in the measurement mode's units. The
// values at the markers are the traces' there, not the mouse's height.
#include <QString>
#include <array>
#include <functional>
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

// A channel's trace (0 or 1) at a time in µs; none where it has no sample.
using TraceReader = std::function<std::optional<double>(int channel, double timeUs)>;

// The labels' texts: LabelT1Now, LabelT2Now, LabelCh1Diff, LabelCh2Diff,
// LabelT2T1Diff, LabelT2T1Freq.
struct MarkerReadouts {
  QString t1Now, t2Now, ch1Diff, ch2Diff, t2t1Diff, t2t1Freq;
};

class ScopeCursors {
 public:
  // A click on the cursor's caption: it follows the mouse from now on and
  // stands at `at` until the mouse moves.
  void Pick(Cursor c, const ScopePoint& at);
  bool following(Cursor c) const { return follow_[size_t(c)]; }
  // The time (T) or CH1 value (Y) the line stands at; none before its pick.
  std::optional<double> position(Cursor c) const;

  // The mouse moved over a chart: following lines go with it. True when one
  // moved.
  bool Move(const ScopePoint& p);
  // A click at time `x` (µs): the left button sets marker T1, the right T2.
  void Press(MarkerButton button, double x);
  // Marker T1 (0) or T2 (1), held as a 32-bit float as the instrument's own
  // tools hold it; none before its click or after Clear.
  std::optional<float> marker(int m) const { return markers_[size_t(m)]; }
  // Every cursor line and marker gone.
  void Clear();

  // LabelCH1Now / LabelCH2Now: a trace's value, "—" without one.
  static QString NowText(std::optional<double> value);
  // The differences T1 − T2 of each trace in the units of the measurement
  // mode (none in "低速多通道"), |T2 − T1| in µs and its frequency (0 Hz for
  // no time); "—" where a marker or a trace's value is missing.
  MarkerReadouts Readouts(int mode, const TraceReader& trace) const;

 private:
  std::array<bool, kCursorCount> follow_{};
  std::array<std::optional<double>, kCursorCount> at_{};
  std::array<std::optional<float>, 2> markers_{};
};

}  // namespace korvato
