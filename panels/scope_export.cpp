/*
 * Writes the shown capture or a picture of the chart to a file and reports whether that worked.
 * Sample data is first cut down to what is on screen by Shown() and then handed to SaveWaveform().
 * Pictures are rendered completely in memory before WriteFileAtomic() is called, so a failed
 * rendering leaves an existing file untouched. Write and rendering errors end in Failed(), which
 * tells the user and gives the caller its false.
 */
#include "scope_export.h"

#include <qcustomplot.h>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <span>

#include "base/atomic_file.h"
#include "base/dialog_folder.h"
#include "message_hook.h"

namespace korvato {

bool ScopeExport::Failed(QWidget* parent, const QString& path, const QString& reason) {
  // Both values are filled in by one arg() call, so a "%2" inside a path is not taken for a
  // placeholder.
  ShowMessage(parent, tr("无法写入文件 %1：\n%2").arg(QDir::toNativeSeparators(path), reason));
  return false;
}

// Without a capture the result has the rate and mode but no samples.
Waveform ScopeExport::Shown(const ShownCapture& shown, std::array<bool, 2> shownNow) {
  Waveform w;
  w.rateHz = shown.rateHz;
  w.mode = shown.mode;
  if (!shown.capture) return w;
  for (int ch = 0; ch < 2; ++ch) {
    const std::vector<float>& samples = ch == 0 ? shown.capture->ch1 : shown.capture->ch2;
    const size_t n = shown.points[size_t(ch)];
    // Takes only the points drawn: 1000 of 4096 samples gives the first 1000. A channel switched
    // off, or with a count above its samples, stays empty.
    if (shownNow[size_t(ch)] && n <= samples.size()) w.channel(ch).assign(samples.begin(), samples.begin() + qsizetype(n));
  }
  return w;
}

bool ScopeExport::Csv(QWidget* parent, const ShownCapture& shown, std::array<bool, 2> shownNow, const QString& path) {
  return Save(parent, shown, shownNow, path, WaveformFormat::Csv);
}

bool ScopeExport::Save(QWidget* parent, const ShownCapture& shown, std::array<bool, 2> shownNow, const QString& path,
                       WaveformFormat format) {
  // No message here: a caller that wants to tell the user about a missing capture checks for it
  // first.
  if (!shown.capture) return false;
  QString error;
  if (!SaveWaveform(path, Shown(shown, shownNow), format, &error)) return Failed(parent, path, error);
  return true;
}

bool ScopeExport::Png(QWidget* parent, QCustomPlot* chart, const QString& path, QSize size) {
  // The chart laid out again at the size asked (device pixels aside), so a
  // large picture has more detail, not bigger pixels.
  if (size.isEmpty()) size = chart->size();
  // Bounds the memory of the picture: 8192 by 8192 is still accepted and takes about 256 MiB at
  // four bytes a pixel.
  if (size.width() > 8192 || size.height() > 8192) return Failed(parent, path, tr("图片尺寸过大"));
  const QPixmap picture = chart->toPixmap(size.width(), size.height(), 1.0);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (picture.isNull() || !picture.save(&buffer, "PNG")) return Failed(parent, path, tr("无法生成图片"));
  if (const WriteResult written = WriteFileAtomic(path, bytes); !written) return Failed(parent, path, written.reason);
  return true;
}

bool ScopeExport::Svg(QWidget* parent, QCustomPlot* chart, const QString& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(chart->size());
  // The same size as the picture, so one drawing unit is one chart pixel.
  svg.setViewBox(QRect(QPoint(0, 0), chart->size()));
  svg.setTitle(QStringLiteral("Chart1"));
  QCPPainter painter;
  if (!painter.begin(&svg)) return Failed(parent, path, tr("无法生成图片"));
  chart->toPainter(&painter, chart->width(), chart->height());
  // Must come before the bytes are used: the SVG generator writes its document to the buffer when
  // painting ends.
  painter.end();
  if (const WriteResult written = WriteFileAtomic(path, bytes); !written) return Failed(parent, path, written.reason);
  return true;
}

// Falls back to the documents folder before the first export. The time goes down to seconds, so
// two suggestions within one second have the same name.
QString ScopeExport::SuggestedPath(const QString& lastPath, const QString& suffix) {
  const QString dir =
      DialogFolder(lastPath.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : lastPath);
  const QString name = QStringLiteral("capture_%1.%2")
                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")), suffix);
  return QDir(dir).filePath(name);
}

}  // namespace korvato
