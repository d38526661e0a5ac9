#pragma once
// The decoders' annotation rows under a chart, in time with it: one track a
// decoder row, each annotation a box from its start to its end on the
// chart's time axis, with the longest of its texts that fits.
#include <QStaticText>
#include <QWidget>
#include <vector>

#include "decode/decode_run.h"

class QCustomPlot;

namespace korvato {

class DecodeRows : public QWidget {
  Q_OBJECT
 public:
  explicit DecodeRows(QCustomPlot* chart, QWidget* parent = nullptr);
  // Sample s lies at x0 + s × xPerSample on the chart's time axis.
  void Show(std::vector<decode::DecodeOutcome> outcomes, double x0, double xPerSample);
  int trackCount() const { return int(tracks_.size()); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct TrackRef {
    size_t outcome = 0;
    int track = 0;
    QString title;
    std::vector<size_t> items;  // annotations of the track, by start
    uint64_t longest = 0;       // the longest annotation, in samples
  };
  // A sample's place in this widget; `chartLeft`: the chart's left edge in it.
  double PixelOf(double sample, double chartLeft) const;
  // Track t's title cut to `room` pixels and laid out, done again only when
  // the title, the room or the font changed: every capture and every replot
  // paints the rows, and cutting a text lays it out.
  const QStaticText& ShortTitle(size_t t, const QString& title, int room, const QFontMetrics& fm);

  QCustomPlot* chart_;
  std::vector<decode::DecodeOutcome> outcomes_;
  std::vector<TrackRef> tracks_;
  struct CutTitle {
    QString title;
    int room = -1;
    QFont font;
    QStaticText shown;
  };
  std::vector<CutTitle> titles_;  // by track, kept across captures
  double x0_ = 0, xPerSample_ = 1;
};

}  // namespace korvato
