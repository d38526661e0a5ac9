#pragma once
// Exports of what the oscilloscope shows: the capture on screen as CSV (the
// writer the command line uses too) and the chart as a PNG at a chosen size
// or as SVG. Each replaces the file whole; a failure shows a message box
// naming the file and the reason.
#include <QCoreApplication>
#include <QSize>
#include <QString>
#include <algorithm>
#include <array>
#include <memory>
#include <span>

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

  // A channel's samples as drawn; empty when not drawn.
  std::span<const float> channel(int ch) const {
    if (!capture) return {};
    const std::vector<float>& s = ch == 0 ? capture->ch1 : capture->ch2;
    return std::span<const float>(s).first(std::min(points[size_t(ch)], s.size()));
  }
};

class ScopeExport {
  Q_DECLARE_TR_FUNCTIONS(ScopeExport)

 public:
  // The channels drawn from the capture and still shown.
  static Waveform Shown(const ShownCapture& shown, std::array<bool, 2> shownNow);
  static bool Csv(QWidget* parent, const ShownCapture& shown, std::array<bool, 2> shownNow, const QString& path);
  static bool Save(QWidget* parent, const ShownCapture& shown, std::array<bool, 2> shownNow, const QString& path,
                   WaveformFormat format);
  // At `size` pixels, or its size on screen when `size` is empty.
  static bool Png(QWidget* parent, QCustomPlot* chart, const QString& path, QSize size = {});
  static bool Svg(QWidget* parent, QCustomPlot* chart, const QString& path);
  // "capture_<date>_<time>.<suffix>" in the folder of the last export.
  static QString SuggestedPath(const QString& lastPath, const QString& suffix);

 private:
  static bool Failed(QWidget* parent, const QString& path, const QString& reason);
};

}  // namespace korvato
