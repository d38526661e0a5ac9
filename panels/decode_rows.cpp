#include "decode_rows.h"

#include <qcustomplot.h>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace korvato {
namespace {

constexpr int kTrackHeight = 18;
// A box narrower than this (in columns) is all outline, no inside.
constexpr int kBandWidth = 3;

QColor TrackColor(int i) {
  static const QColor colors[] = {QColor(80, 160, 230),  QColor(230, 160, 60), QColor(120, 200, 110),
                                  QColor(210, 100, 180), QColor(200, 200, 90), QColor(100, 200, 200)};
  return colors[size_t(i) % std::size(colors)];
}

}  // namespace

DecodeRows::DecodeRows(QCustomPlot* chart, QWidget* parent) : QWidget(parent), chart_(chart) {
  setObjectName(QStringLiteral("DecodeRows"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_OpaquePaintEvent);  // the paint fills it all
  // Every replot (a pan, a zoom, a new capture, a resize) moves the boxes with it.
  connect(chart_, &QCustomPlot::afterReplot, this, qOverload<>(&QWidget::update));
}

void DecodeRows::Show(std::vector<decode::DecodeOutcome> outcomes, double x0, double xPerSample) {
  outcomes_ = std::move(outcomes);
  x0_ = x0;
  xPerSample_ = xPerSample;
  tracks_.clear();
  for (size_t o = 0; o < outcomes_.size(); ++o) {
    const auto& out = outcomes_[o];
    const size_t first = tracks_.size();
    for (size_t t = 0; t < out.tracks.size(); ++t)
      tracks_.push_back({o, int(t), QString::fromStdString(out.tracks[t].title), {}, 0});
    for (size_t i = 0; i < out.annotations.size(); ++i) {
      const auto& a = out.annotations[i];
      TrackRef& ref = tracks_[first + size_t(a.track)];
      ref.items.push_back(i);  // the run sorts by start
      ref.longest = std::max(ref.longest, a.endSample - a.startSample);
    }
  }
  updateGeometry();
  update();
}

QSize DecodeRows::sizeHint() const { return {200, int(tracks_.size()) * kTrackHeight}; }

double DecodeRows::PixelOf(double sample, double chartLeft) const {
  return chartLeft + chart_->xAxis->coordToPixel(x0_ + sample * xPerSample_);
}

const QStaticText& DecodeRows::ShortTitle(size_t t, const QString& title, int room, const QFontMetrics& fm) {
  if (titles_.size() <= t) titles_.resize(t + 1);
  CutTitle& cut = titles_[t];
  if (cut.room == room && cut.title == title && cut.font == font()) return cut.shown;
  cut = {title, room, font(), QStaticText(fm.elidedText(title, Qt::ElideRight, room))};
  cut.shown.setTextFormat(Qt::PlainText);
  cut.shown.prepare(QTransform(), font());
  return cut.shown;
}

// Whole pixels and plain fills: an outlined box is its outline colour with
// its inside filled over it, and boxes too narrow to have an inside ("many
// in a few columns") are gathered into one band of the outline colour, so a
// paint costs a fill per box in view or less, whatever the capture holds.
void DecodeRows::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), chart_->axisRect()->backgroundBrush().color());
  if (tracks_.empty() || xPerSample_ <= 0) return;
  const QCPRange range = chart_->xAxis->range();
  const double loSample = (range.lower - x0_) / xPerSample_, hiSample = (range.upper - x0_) / xPerSample_;
  const QFontMetrics fm(font());
  const int minRoom = fm.horizontalAdvance(QLatin1Char('M'));
  // Where the chart's left edge lies in this widget, found once a paint.
  const double chartLeft = mapFromGlobal(chart_->mapToGlobal(QPointF(0, 0))).x();
  const double left = PixelOf(loSample, chartLeft), right = PixelOf(hiSample, chartLeft);
  const auto column = [&](double sample) { return int(std::lround(PixelOf(sample, chartLeft))); };
  for (size_t t = 0; t < tracks_.size(); ++t) {
    const TrackRef& ref = tracks_[t];
    const auto& anns = outcomes_[ref.outcome].annotations;
    const int top = int(t) * kTrackHeight + 1, bottom = top + kTrackHeight - 2;  // a box's outline rows
    const QColor color = TrackColor(int(t)), fill = color.darker(250);
    p.setClipRect(QRectF(left, top - 1, right - left, kTrackHeight));
    int bandLeft = 0, bandRight = -1;  // the band being gathered; none while bandRight < bandLeft
    const auto flush = [&] {
      if (bandRight >= bandLeft) p.fillRect(QRect(QPoint(bandLeft, top), QPoint(bandRight, bottom)), color);
      bandRight = bandLeft - 1;
    };
    // From the first annotation that can reach into view: starts are sorted,
    // none is longer than the longest.
    const double from = loSample - double(ref.longest);
    auto it = std::lower_bound(ref.items.begin(), ref.items.end(), from,
                               [&](size_t i, double s) { return double(anns[i].startSample) < s; });
    int lastRight = std::numeric_limits<int>::min();
    for (; it != ref.items.end(); ++it) {
      const auto& a = anns[*it];
      if (double(a.startSample) > hiSample) break;
      // Columns x1 to x2 both, as an outlined box covers them.
      const int x1 = column(double(a.startSample));
      const int x2 = std::max(column(double(a.endSample)), x1 + 1);
      // Many in one pixel column: one mark stands for them.
      if (x2 <= lastRight) continue;
      lastRight = x2;
      if (x2 - x1 < kBandWidth) {
        if (bandRight >= bandLeft && x1 <= bandRight + 1) {
          bandRight = x2;
        } else {
          flush();
          bandLeft = x1;
          bandRight = x2;
        }
        continue;
      }
      flush();
      const QRect box(QPoint(x1, top), QPoint(x2, bottom));
      p.fillRect(box, color);
      p.fillRect(box.adjusted(1, 1, -1, -1), fill);
      const int room = box.width() - 5;
      if (room < minRoom) continue;
      for (const std::string& text : a.texts) {
        const QString s = QString::fromStdString(text);
        if (fm.horizontalAdvance(s) > room && &text != &a.texts.back()) continue;
        p.setPen(Qt::white);
        p.drawText(box.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignHCenter, fm.elidedText(s, Qt::ElideRight, room));
        break;
      }
    }
    flush();
    p.setClipping(false);
    p.setPen(QColor(200, 200, 200));
    // Right-aligned to 4 pixels before the chart's left edge, centred in the track.
    const QStaticText& title = ShortTitle(t, ref.title, std::max(0, int(left) - 6), fm);
    const QSizeF size = title.size();
    p.drawStaticText(QPointF(left - 4 - size.width(), top - 1 + (kTrackHeight - size.height()) / 2), title);
  }
}

}  // namespace korvato
