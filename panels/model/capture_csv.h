#pragma once
// A capture as CSV: a header naming each column with its unit (time_s, then
// CH1_V or CH1_mA, CH2_V for the channels shown), then one row a sample: its
// time in seconds and each channel's value, every number as the shortest
// text that reads back as the same double (time) or float (sample).
// The oscilloscope page and the command line write it with these functions;
// the sigrok tools read it as it is (a time column gives them the rate).
#include <QByteArray>
#include <QString>
#include <optional>
#include <span>
#include <string>

#include "panels/model/waveform.h"

namespace korvato {

// An empty channel is one not captured and gets no column; with both, the
// rows stop at the shorter one. `mode` is the measurement mode, which gives
// CH1 its unit.
std::string CaptureCsv(double rateHz, std::span<const float> ch1, std::span<const float> ch2, int mode = 0);
std::string CaptureCsv(const Waveform& w);
// The same into a file, replaced whole; `error` says why it could not be.
bool WriteCaptureCsv(const QString& path, double rateHz, std::span<const float> ch1, std::span<const float> ch2,
                     QString* error = nullptr, int mode = 0);

// Our CSV read back (times in seconds, or in microseconds as earlier
// versions wrote them): the rate from the time column, the mode from CH1's
// unit. Empty, with `error` naming the line, for any other text.
std::optional<Waveform> ReadCaptureCsv(const QByteArray& text, QString* error = nullptr);

}  // namespace korvato
