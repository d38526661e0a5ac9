#pragma once
// Sigrok session files (.sr) through libsigrok: written by its srzip output
// module, read by its session loader, so the sigrok tools open what we write
// and we open what they write. The channels are the analog ones named CH1
// and CH2; a file of other analog channels gives its first two.
#include <QByteArray>
#include <QString>
#include <optional>

#include "panels/model/waveform.h"

namespace korvato {

// The file's bytes; empty, with `error` saying why, when libsigrok refused.
QByteArray SessionFileBytes(const Waveform& w, QString* error = nullptr);
// Empty, with `error` saying why, for a file that is no session file, holds
// no analog channel, no sample rate or more than kMaxFileSamples.
std::optional<Waveform> ReadSessionFile(const QString& path, QString* error = nullptr);

}  // namespace korvato
