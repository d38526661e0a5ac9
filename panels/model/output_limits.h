#pragma once
// What the output boxes accept: the span each box's list offers, and the
// reads that tell a text that is no number from one outside the span, so
// the box can give the right reason.
#include <QString>
#include <optional>

namespace korvato {

struct IntSpan {
  int lo = 0;
  int hi = 0;
};

// The waveform boxes' lists.
inline constexpr IntSpan kVppSpan{0, 20000};
inline constexpr IntSpan kOffsetSpan{-10000, 10000};
inline constexpr IntSpan kFrequencySpan{0, 100000};
inline constexpr IntSpan kDutySpan{0, 100};
// The DC tabs' presets.
inline constexpr IntSpan kDcVoltSpan{-12000, 12000};
inline constexpr IntSpan kDcCurrentSpan{0, 21000};
// The supply box's list ends at 5.0 V; above it a typed value needs the
// user's word. The register holds millivolts up to 65535.
inline constexpr int kTvccListMaxMv = 5000;
inline constexpr int kTvccMaxMv = 65535;

enum class BoxRefusal { None, NotANumber, OutOfRange };

struct BoxInt {
  std::optional<int> value;
  BoxRefusal refusal = BoxRefusal::None;
};

// A whole decimal number (spaces around allowed) within `span`.
BoxInt ReadBoxInt(const QString& text, IntSpan span);

// Supply volts as millivolts (rounded), 0 … kTvccMaxMv.
BoxInt ReadTvccMv(const QString& text);

}  // namespace korvato
