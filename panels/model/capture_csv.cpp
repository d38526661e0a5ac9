/*
 * Writes a capture as CSV text or as a file, and reads such text back into a Waveform. Writing
 * derives each row's time from its index and the rate; reading goes the other way and derives the
 * rate from the first and last time. The reader checks the header first, because it fixes the time
 * scale, the mode and which channel each column fills. It gives up at the first bad line and names
 * it in the error.
 */
#include "panels/model/capture_csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "base/atomic_file.h"
#include "panels/model/scope_mode.h"

namespace korvato {
namespace {

// to_chars gives the shortest text that reads back as the same value, and is
// fast enough that 256K rows cost a few milliseconds.
template <typename T>
void AppendNumber(std::string& text, T v) {
  // The shortest form of a double needs at most 24 characters, so to_chars cannot run out of room
  // here.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  text.append(buf, r.ptr);
}

// The number must fill the whole field: from_chars skips no leading space and takes no plus sign,
// so " 1" and "+1" are refused. It does parse "nan" and "inf", which isfinite then turns away.
template <typename T>
bool ReadNumber(std::string_view field, T& v) {
  const auto r = std::from_chars(field.data(), field.data() + field.size(), v);
  return r.ec == std::errc() && r.ptr == field.data() + field.size() && std::isfinite(v);
}

// The views point into the caller's text, which must outlive them. There is at least one field
// even for an empty line, so header[0] can be read unchecked; "a," gives "a" and an empty field.
std::vector<std::string_view> Fields(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string_view> fields;
  for (size_t at = 0;;) {
    const size_t comma = line.find(',', at);
    fields.push_back(line.substr(at, comma == line.npos ? line.npos : comma - at));
    if (comma == line.npos) return fields;
    at = comma + 1;
  }
}

}  // namespace

std::string CaptureCsv(double rateHz, std::span<const float> ch1, std::span<const float> ch2, int mode) {
  const bool has1 = !ch1.empty(), has2 = !ch2.empty();
  size_t rows = 0;
  if (has1 && has2)
    rows = std::min(ch1.size(), ch2.size());
  else
    rows = has1 ? ch1.size() : ch2.size();
  std::string text = "time_s";
  if (has1) text += std::string(",CH1_") + ChannelUnit(mode, 0);
  if (has2) text += std::string(",CH2_") + ChannelUnit(mode, 1);
  text += "\n";
  // About 32 characters a row is only an estimate that saves regrowth; longer rows still fit.
  text.reserve(rows * 32);
  for (size_t i = 0; i < rows; ++i) {
    // One rounding only, so a time such as 0.6 µs reads 6e-07 and not the
    // sum of three steps of 0.2.
    AppendNumber(text, double(i) / rateHz);
    if (has1) {
      text += ',';
      AppendNumber(text, ch1[i]);
    }
    if (has2) {
      text += ',';
      AppendNumber(text, ch2[i]);
    }
    text += '\n';
  }
  return text;
}

std::string CaptureCsv(const Waveform& w) { return CaptureCsv(w.rateHz, w.ch1, w.ch2, w.mode); }

bool WriteCaptureCsv(const QString& path, double rateHz, std::span<const float> ch1, std::span<const float> ch2,
                     QString* error, int mode) {
  const std::string text = CaptureCsv(rateHz, ch1, ch2, mode);
  const WriteResult written = WriteFileAtomic(path, QByteArrayView(text.data(), qsizetype(text.size())));
  if (!written && error) *error = written.reason;
  return bool(written);
}

std::optional<Waveform> ReadCaptureCsv(const QByteArray& bytes, QString* error) {
  const auto fail = [error](size_t line, const QString& why) {
    if (error) *error = QStringLiteral("line %1: %2").arg(line).arg(why);
    return std::nullopt;
  };
  std::string_view text(bytes.constData(), size_t(bytes.size()));
  const size_t headerEnd = text.find('\n');
  // Without a line break headerEnd is npos and the whole text is the header; the row loop is then
  // skipped and the read ends with "fewer than two samples".
  const auto header = Fields(text.substr(0, headerEnd));
  double timeScale = 0;
  if (header[0] == "time_s") timeScale = 1;
  if (header[0] == "time_us") timeScale = 1e-6;
  if (timeScale == 0 || header.size() < 2 || header.size() > 3)
    return fail(1, QStringLiteral("not a capture of this program (time_s, CH1_V or CH1_mA, CH2_V expected)"));
  Waveform w;
  std::array<int, 2> column{-1, -1};  // the channel each value column holds
  for (size_t i = 1; i < header.size(); ++i) {
    const std::string_view name = header[i];
    const int ch = name == "CH1_V" || name == "CH1_mA" ? 0 : name == "CH2_V" ? 1 : -1;
    // A second value column must hold a later channel than the first, so CH1,CH2 passes while
    // CH2,CH1 and CH1,CH1 are refused.
    if (ch < 0 || (i == 2 && column[0] >= ch))
      return fail(1, QStringLiteral("unknown column %1").arg(QString::fromUtf8(name.data(), qsizetype(name.size()))));
    column[i - 1] = ch;
    if (name == "CH1_mA") w.mode = int(DsoMode::HighSideCurrent);
  }
  double first = 0, last = 0;
  size_t rows = 0, line = 1;
  for (size_t at = headerEnd == text.npos ? text.size() : headerEnd + 1; at < text.size();) {
    ++line;
    // A last row without a line break ends at the end of the text.
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view row = text.substr(at, end - at);
    at = end + 1;
    // Blank lines are skipped but still counted, so line numbers in errors match an editor's.
    if (row.empty() || row == "\r") continue;
    const auto fields = Fields(row);
    if (fields.size() != header.size()) return fail(line, QStringLiteral("%1 columns, not %2").arg(fields.size()).arg(header.size()));
    // Checked before the row is stored, so no channel grows past the limit.
    if (rows == kMaxFileSamples) return fail(line, QStringLiteral("more than %1 samples a channel").arg(kMaxFileSamples));
    double t = 0;
    if (!ReadNumber(fields[0], t)) return fail(line, QStringLiteral("the time is no number"));
    if (rows == 0) first = t;
    // Strictly growing times also keep the span below above zero, so the rate is never a division
    // by zero.
    if (rows > 0 && t <= last) return fail(line, QStringLiteral("the time does not grow"));
    last = t;
    for (size_t i = 1; i < fields.size(); ++i) {
      float v = 0;
      if (!ReadNumber(fields[i], v)) return fail(line, QStringLiteral("a value is no number"));
      w.channel(column[i - 1]).push_back(v);
    }
    ++rows;
  }
  if (rows < 2) return fail(line, QStringLiteral("fewer than two samples: no sample rate"));
  // The times are rounded each on its own: the span of all of them gives
  // the rate, a table rate when it is within rounding of a whole number.
  const double rate = double(rows - 1) / ((last - first) * timeScale);
  // Around 1 MHz the tolerance is 0.001 Hz: a computed 1000000.0001 becomes 1000000, while
  // 1000000.5 stays as it is.
  w.rateHz = std::abs(rate - std::round(rate)) < rate * 1e-9 ? std::round(rate) : rate;
  return w;
}

}  // namespace korvato
