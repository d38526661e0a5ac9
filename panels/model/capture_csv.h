#pragma once
// A capture as CSV: a header of time_us and the channels shown, then one row
// a sample with its time in microseconds (four decimals) and each channel's
// volts as the shortest text that reads back as the same float. Other tools
// (a waveform viewer's CSV import, scripts) read this exact layout.
#include <QString>
#include <span>
#include <string>

namespace korvato {

// An empty channel is one not captured and gets no column; with both, the
// rows stop at the shorter one.
std::string CaptureCsv(double rateHz, std::span<const float> ch1, std::span<const float> ch2);
// The same into a file, replaced whole; `error` says why it could not be.
bool WriteCaptureCsv(const QString& path, double rateHz, std::span<const float> ch1, std::span<const float> ch2,
                     QString* error = nullptr);

}  // namespace korvato
