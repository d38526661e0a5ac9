#pragma once
// Waveform files by their format: a sigrok session (.sr) or our CSV, chosen
// by the file's extension or by name. The one place the window, the command
// line and scripts load and save captures.
#include <QByteArray>
#include <QString>
#include <optional>

#include "panels/model/waveform.h"

namespace korvato {

enum class WaveformFormat { Session, Csv };

// "sr" or "csv" (an extension or a --format word, any case).
std::optional<WaveformFormat> WaveformFormatNamed(const QString& name);
// From the path's extension; empty for any other.
std::optional<WaveformFormat> WaveformFormatOf(const QString& path);
const char* WaveformSuffix(WaveformFormat f);

// The file's bytes in the format; empty, with `error` saying why, when they
// cannot be made.
QByteArray WaveformBytes(const Waveform& w, WaveformFormat f, QString* error = nullptr);
// Written whole (a failure leaves the old file as it was).
bool SaveWaveform(const QString& path, const Waveform& w, WaveformFormat f, QString* error = nullptr);
// The format from the extension, or from the first bytes when it gives none.
std::optional<Waveform> LoadWaveform(const QString& path, QString* error = nullptr);

}  // namespace korvato
