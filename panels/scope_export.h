#pragma once
// Exports of what the oscilloscope shows: the capture on screen as CSV (the
// writer the command line uses too) and the chart as a PNG at its on-screen
// size. Both replace the file whole; a failure shows a message box naming
// the file and the reason.
#include <QCoreApplication>
#include <QString>
#include <array>
#include <memory>

#include "link/events.h"
#include "panels/model/waveform.h"
#include "panels/model/waveform_file.h"

class QCustomPlot;
class QWidget;

namespace korvato {

// The capture the chart was last drawn from, as it was drawn.
struct ShownCapture {
  std::shared_ptr<const Capture> capture;
  double rateHz = 0;
  std::array<size_t, 2> points{};  // points drawn a channel; 0: not drawn from this capture
  int mode = 0;                    // measurement mode, for CH1's unit
};

class ScopeExport {
  Q_DECLARE_TR_FUNCTIONS(ScopeExport)

 public:
  // The channels drawn from the capture and still shown.
  static Waveform Shown(const ShownCapture& shown, std::array<bool, 2> shownNow);
  static bool Csv(QWidget* parent, const ShownCapture& shown, std::array<bool, 2> shownNow, const QString& path);
  static bool Save(QWidget* parent, const ShownCapture& shown, std::array<bool, 2> shownNow, const QString& path,
                   WaveformFormat format);
  static bool Png(QWidget* parent, QCustomPlot* chart, const QString& path);
  // "capture_<date>_<time>.<suffix>" in the folder of the last export.
  static QString SuggestedPath(const QString& lastPath, const QString& suffix);

 private:
  static bool Failed(QWidget* parent, const QString& path, const QString& reason);
};

}  // namespace korvato
