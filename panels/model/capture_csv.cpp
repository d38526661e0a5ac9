#include "panels/model/capture_csv.h"

#include <algorithm>
#include <charconv>

#include "base/atomic_file.h"

namespace korvato {
namespace {

// to_chars gives the shortest text that reads back as the same float, and
// is fast enough that 128K rows cost a few milliseconds.
void AppendNumber(std::string& text, double v, int decimals) {
  char buf[32];
  const auto r = decimals >= 0 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals)
                               : std::to_chars(buf, buf + sizeof buf, float(v));
  text.append(buf, r.ptr);
}

}  // namespace

std::string CaptureCsv(double rateHz, std::span<const float> ch1, std::span<const float> ch2) {
  const bool has1 = !ch1.empty(), has2 = !ch2.empty();
  size_t rows = 0;
  if (has1 && has2)
    rows = std::min(ch1.size(), ch2.size());
  else
    rows = has1 ? ch1.size() : ch2.size();
  std::string text = "time_us";
  if (has1) text += ",CH1";
  if (has2) text += ",CH2";
  text += "\n";
  text.reserve(rows * 40);
  const double dtUs = 1e6 / rateHz;
  for (size_t i = 0; i < rows; ++i) {
    AppendNumber(text, double(i) * dtUs, 4);
    if (has1) {
      text += ',';
      AppendNumber(text, ch1[i], -1);
    }
    if (has2) {
      text += ',';
      AppendNumber(text, ch2[i], -1);
    }
    text += '\n';
  }
  return text;
}

bool WriteCaptureCsv(const QString& path, double rateHz, std::span<const float> ch1, std::span<const float> ch2,
                     QString* error) {
  const std::string text = CaptureCsv(rateHz, ch1, ch2);
  return WriteFileAtomic(path, QByteArrayView(text.data(), qsizetype(text.size())), error);
}

}  // namespace korvato
