/*
 * Routes captures between memory and disk by format. Saving builds the complete bytes first and
 * only then hands them to the atomic writer. Loading settles the format from the extension, or
 * failing that from the first two bytes, and passes on to the session or CSV reader.
 */
#include "panels/model/waveform_file.h"

#include <QFile>
#include <QFileInfo>

#include "base/atomic_file.h"
#include "panels/model/capture_csv.h"
#include "panels/model/session_file.h"

namespace korvato {
namespace {

// Far above the CSV of the deepest capture (about 40 MB at 2^20 rows).
constexpr qint64 kMaxCsvBytes = qint64(64) << 20;

}  // namespace

std::optional<WaveformFormat> WaveformFormatNamed(const QString& name) {
  const QString n = name.toLower();
  if (n == QLatin1String("sr")) return WaveformFormat::Session;
  if (n == QLatin1String("csv")) return WaveformFormat::Csv;
  return std::nullopt;
}

std::optional<WaveformFormat> WaveformFormatOf(const QString& path) {
  // suffix() is what follows the last dot, so a.b.csv counts as CSV.
  return WaveformFormatNamed(QFileInfo(path).suffix());
}

const char* WaveformSuffix(WaveformFormat f) { return f == WaveformFormat::Session ? "sr" : "csv"; }

QByteArray WaveformBytes(const Waveform& w, WaveformFormat f, QString* error) {
  if (f == WaveformFormat::Session) return SessionFileBytes(w, error);
  const std::string text = CaptureCsv(w);
  return QByteArray(text.data(), qsizetype(text.size()));
}

bool SaveWaveform(const QString& path, const Waveform& w, WaveformFormat f, QString* error) {
  const QByteArray bytes = WaveformBytes(w, f, error);
  // Empty bytes mean there is nothing to save, so the target file is left untouched.
  if (bytes.isEmpty()) return false;
  const WriteResult written = WriteFileAtomic(path, bytes);
  if (!written && error) *error = written.reason;
  return bool(written);
}

std::optional<Waveform> LoadWaveform(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return std::nullopt;
  }
  // A known extension decides outright, whatever the content. Otherwise peek looks at the start
  // without moving the read position, so readAll below still gets the whole file.
  std::optional<WaveformFormat> f = WaveformFormatOf(path);
  // A session is a zip archive; anything else is taken for text.
  if (!f) f = file.peek(2) == "PK" ? WaveformFormat::Session : WaveformFormat::Csv;
  if (f == WaveformFormat::Session) {
    file.close();
    return ReadSessionFile(path, error);
  }
  // Checked before readAll, so an oversized file is not pulled into memory first.
  if (file.size() > kMaxCsvBytes) {
    if (error) *error = QStringLiteral("larger than any capture (%1 bytes)").arg(file.size());
    return std::nullopt;
  }
  return ReadCaptureCsv(file.readAll(), error);
}

}  // namespace korvato
