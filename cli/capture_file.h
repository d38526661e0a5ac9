#pragma once
// Where and how capture writes its samples: the format from --format or the
// extension of --out, `-` for stdout.
#include <string>

#include "link/events.h"
#include "panels/model/waveform.h"
#include "panels/model/waveform_file.h"

namespace korvato::cli {

struct CaptureSetup;

struct CaptureFile {
  std::string path;
  WaveformFormat format = WaveformFormat::Csv;
  bool toStdout = false;
  std::string ShownPath() const { return toStdout ? "stdout" : path; }
};

// UsageError for an unknown format or extension, or `-` without --format.
CaptureFile CaptureFileFor(const std::string& out, const std::string& format);
// The samples the set-up asked for (Failure when the capture holds fewer).
Waveform CaptureWaveform(const CaptureSetup& s, const Capture& capture);
// Failure with the reason when the file cannot be written.
void WriteCapture(const CaptureFile& file, const Waveform& w);

}  // namespace korvato::cli
