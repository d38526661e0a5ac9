#pragma once
// What the oscilloscope computes from the traces besides measurements: a
// channel's value at any time (cursor readouts), the math channel, and the
// trigger level in volts of its channel's range.
#include <optional>
#include <span>
#include <vector>

namespace korvato {

// The trace at `timeS` after its first sample, on the straight line between
// the samples around it; none outside the capture.
std::optional<double> TraceValueAt(std::span<const float> samples, double rateHz, double timeS);

enum class MathOp { None, Sum, Difference, Product };  // off, CH1+CH2, CH1−CH2, CH1×CH2

// Sample by sample over the shorter channel.
std::vector<float> MathChannel(MathOp op, std::span<const float> ch1, std::span<const float> ch2);

// The trigger register (0 … 65535, 32768 at 0 V) and the volts it stands
// for in a range of half-span `halfSpanV`.
double TriggerLevelVolts(int level, double halfSpanV);
int TriggerLevelFromVolts(double volts, double halfSpanV);

}  // namespace korvato
