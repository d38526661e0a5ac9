/*
 * Settles where and in which format the capture goes, copies the kept samples into a Waveform and
 * writes that out. The destination depends on the option texts alone, so it can be checked before
 * an instrument is involved. The CaptureFile it yields later steers the write to a file or to
 * stdout.
 */
#include "capture_file.h"

#include <cstdio>

#include "capture_setup.h"
#include "errors.h"

namespace korvato::cli {

CaptureFile CaptureFileFor(const std::string& out, const std::string& format) {
  CaptureFile f;
  f.path = out;
  f.toStdout = out == "-";
  // --format wins over the extension: "a.sr" with csv gets CSV content under the name a.sr.
  if (!format.empty()) {
    const auto named = WaveformFormatNamed(QString::fromStdString(format));
    if (!named) throw UsageError("--format: sr or csv, not " + format);
    f.format = *named;
    return f;
  }
  if (f.toStdout) throw UsageError("--out -: say the format with --format sr or --format csv");
  const auto byName = WaveformFormatOf(QString::fromStdString(out));
  if (!byName)
    throw UsageError("--out " + out + ": the extension says no format this command writes (.sr or .csv; or --format)");
  f.format = *byName;
  return f;
}

Waveform CaptureWaveform(const CaptureSetup& s, const Capture& capture) {
  Waveform w;
  w.rateHz = s.RateHz();
  for (int ch = 0; ch < 2; ++ch) {
    // A channel that was not captured stays empty in the waveform, which ReportAnalysis takes as a
    // channel to skip.
    if (!(ch == 0 ? s.acquisition.ch1 : s.acquisition.ch2)) continue;
    const std::vector<float>& samples = ch == 0 ? capture.ch1 : capture.ch2;
    if (s.Samples() > samples.size())
      throw Failure("the capture holds " + std::to_string(samples.size()) + " samples, fewer than the depth asked");
    w.channel(ch).assign(samples.begin(), samples.begin() + std::ptrdiff_t(s.Samples()));
  }
  return w;
}

void WriteCapture(const CaptureFile& file, const Waveform& w) {
  QString error;
  if (!file.toStdout) {
    if (!SaveWaveform(QString::fromStdString(file.path), w, file.format, &error))
      throw Failure("cannot write " + file.path + ": " + error.toStdString());
    return;
  }
  const QByteArray bytes = WaveformBytes(w, file.format, &error);
  if (bytes.isEmpty()) throw Failure("cannot write the capture: " + error.toStdString());
  // Text still buffered in stdout must leave before the samples. The flush after the write matters
  // too: fwrite may only fill the buffer, and a full disk or closed pipe then shows up in fflush.
  std::fflush(stdout);
  if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
      std::fflush(stdout) != 0)
    throw Failure("cannot write the capture to stdout");
}

}  // namespace korvato::cli
