#pragma once
// A capture as CSV: a header naming each column with its unit (time_us, then
// CH1_V or CH1_mA, CH2_V for the channels shown), then one row a sample: its
// time in microseconds and each channel's value, every number as the
// shortest text that reads back as the same double (time) or float (sample).
// The oscilloscope page and the command line write it with these functions;
// other tools (a waveform viewer's CSV import, scripts) read this layout.
#include <QString>
#include <span>
#include <string>

namespace korvato {

// An empty channel is one not captured and gets no column; with both, the
// rows stop at the shorter one. `mode` is the measurement mode, which gives
// CH1 its unit.
std::string CaptureCsv(double rateHz, std::span<const float> ch1, std::span<const float> ch2, int mode = 0);
// The same into a file, replaced whole; `error` says why it could not be.
bool WriteCaptureCsv(const QString& path, double rateHz, std::span<const float> ch1, std::span<const float> ch2,
                     QString* error = nullptr, int mode = 0);

}  // namespace korvato
