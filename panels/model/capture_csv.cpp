#include "panels/model/capture_csv.h"

#include <algorithm>
#include <charconv>

#include "base/atomic_file.h"
#include "panels/model/scope_mode.h"

namespace korvato {
namespace {

// to_chars gives the shortest text that reads back as the same value, and is
// fast enough that 256K rows cost a few milliseconds.
template <typename T>
void AppendNumber(std::string& text, T v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  text.append(buf, r.ptr);
}

}  // namespace

std::string CaptureCsv(double rateHz, std::span<const float> ch1, std::span<const float> ch2, int mode) {
  const bool has1 = !ch1.empty(), has2 = !ch2.empty();
  size_t rows = 0;
  if (has1 && has2)
    rows = std::min(ch1.size(), ch2.size());
  else
    rows = has1 ? ch1.size() : ch2.size();
  std::string text = "time_us";
  if (has1) text += std::string(",CH1_") + ChannelUnit(mode, 0);
  if (has2) text += std::string(",CH2_") + ChannelUnit(mode, 1);
  text += "\n";
  text.reserve(rows * 32);
  for (size_t i = 0; i < rows; ++i) {
    // One rounding only, so a time such as 0.6 µs reads 0.6 and not the sum
    // of three steps of 0.2.
    AppendNumber(text, double(i) * 1e6 / rateHz);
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

bool WriteCaptureCsv(const QString& path, double rateHz, std::span<const float> ch1, std::span<const float> ch2,
                     QString* error, int mode) {
  const std::string text = CaptureCsv(rateHz, ch1, ch2, mode);
  return WriteFileAtomic(path, QByteArrayView(text.data(), qsizetype(text.size())), error);
}

}  // namespace korvato
