// The oscilloscope's waveform files: a capture opened again is drawn as the
// instrument's are, so its readouts, cursors, zoom and exports work on it.
#include <qcustomplot.h>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <utility>

#include "comm/instrument_link.h"
#include "message_hook.h"
#include "panels/model/waveform_file.h"
#include "save_dialog.h"
#include "scope_chart.h"
#include "scope_controls.h"
#include "scope_panel.h"

namespace korvato {

// Wraps the file's samples in a Capture, so that everything reading shown_ treats them like the
// instrument's. The rate must be above zero, as the sample spacing is derived from it: 250 kHz
// gives 1e6 / 250000 = 4 µs.
void ScopePanel::ShowWaveform(const Waveform& w) {
  auto capture = std::make_shared<Capture>();
  capture->depth = uint32_t(w.samples());
  capture->ch1 = w.ch1;
  capture->ch2 = w.ch2;
  // The point counts start at 0, meaning not drawn; the loop fills in only the channels that the
  // file holds.
  ShownCapture shown{capture, w.rateHz, {}, w.mode};
  const double dt = 1e6 / w.rateHz;
  for (int ch = 0; ch < 2; ++ch) {
    if (!w.channel(ch).empty()) {
      shown.points[size_t(ch)] = Refresh(ch, w.channel(ch), capture->depth, dt);
      continue;
    }
    // A channel the file does not hold shows nothing, not the last capture.
    chart_->wave(ch)->ClearSamples();
    for (int k = 0; k < 3; ++k) controls_->stat(ch, k)->clear();
  }
  // Read before shown_ is replaced, because captureShown(true) is emitted only on the step from no
  // capture to one.
  const bool first = !shown_.capture;
  shown_ = std::move(shown);
  AfterDraw();
  chart_->replot();
  if (first) emit captureShown(true);
  emit captureDrawn(shown_);
}

// An empty name hides the label. The label is created on first use and then reused for later
// files.
void ScopePanel::MarkSource(const QString& file) {
  shownFile_ = file;
  if (file.isEmpty()) {
    if (source_) source_->hide();
    return;
  }
  if (!source_) {
    source_ = new QLabel(chart_);
    source_->setObjectName(QStringLiteral("LabelSource"));
    source_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    source_->move(8, 4);
  }
  source_->setText(tr("文件：%1").arg(QFileInfo(file).fileName()));
  source_->setAccessibleName(source_->text());
  // The label is in no layout, so it has to be resized by hand to fit each new file name.
  source_->adjustSize();
  source_->show();
  source_->raise();
}

// The file is loaded before anything is changed, so a failure leaves the screen, automatic reading
// and a waiting capture as they were.
bool ScopePanel::OpenFile(const QString& path) {
  QString error;
  const auto w = LoadWaveform(path, &error);
  if (!w) {
    ShowMessage(this, tr("无法打开文件 %1：\n%2").arg(QDir::toNativeSeparators(path), error));
    return false;
  }
  // The file stays on screen: no capture of the instrument replaces it.
  SwitchAutoReadOff();
  if (pending_) {
    pending_.reset();
    // A dropped capture is still acknowledged to the link, once: not if pendingTaken_ says it
    // already was. The exchange comes first so that the flag is cleared even without a link.
    if (!std::exchange(pendingTaken_, false) && tcp_) tcp_->CaptureTaken();
  }
  ShowWaveform(*w);
  MarkSource(path);
  lastExport_ = path;
  return true;
}

// Writes the session format whatever the suffix. The path is remembered even if the write fails,
// so the next dialog starts from it.
bool ScopePanel::SaveFile(const QString& path) {
  lastExport_ = path;
  return ScopeExport::Save(this, shown_, ChannelsOn(), path, WaveformFormat::Session);
}

// The suffix picks the format, ignoring case. Pictures branch off before the capture check, which
// here covers only the sample formats. The path is remembered here only once both checks have
// passed.
bool ScopePanel::Export(const QString& path) {
  const auto suffixIs = [&](const char* s) {
    return QFileInfo(path).suffix().compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
  };
  if (suffixIs("png")) return ExportPng(path);
  if (suffixIs("svg")) return ExportSvg(path);
  const auto format = WaveformFormatOf(path);
  if (!format) {
    ShowMessage(this, tr("不支持的文件类型：%1（可选 .sr、.csv、.png、.svg）").arg(QDir::toNativeSeparators(path)));
    return false;
  }
  if (!hasCapture()) {
    ShowMessage(this, tr("没有可导出的波形"));
    return false;
  }
  lastExport_ = path;
  return ScopeExport::Save(this, shown_, ChannelsOn(), path, *format);
}

void ScopePanel::OpenClick() {
  // An empty folder is passed on when no file has been opened or saved yet.
  const QString dir = lastExport_.isEmpty() ? QString() : QFileInfo(lastExport_).absolutePath();
  const QString path = AskOpenName(this, tr("打开波形"), dir, tr("波形文件 (*.sr *.csv);;所有文件 (*)"));
  if (!path.isEmpty()) OpenFile(path);
}

void ScopePanel::SaveClick() {
  if (!hasCapture()) {
    ShowMessage(this, tr("没有可保存的波形"));
    return;
  }
  const QString path = AskSaveName(this, tr("保存波形"), ScopeExport::SuggestedPath(lastExport_, QStringLiteral("sr")),
                                   tr("sigrok会话 (*.sr)"), QStringLiteral("sr"));
  if (!path.isEmpty()) SaveFile(path);
}

void ScopePanel::ExportClick() {
  const QString path =
      AskSaveName(this, tr("导出波形"), ScopeExport::SuggestedPath(lastExport_, QStringLiteral("sr")),
                  tr("sigrok会话 (*.sr);;CSV文件 (*.csv);;PNG图片 (*.png);;SVG图片 (*.svg)"), QStringLiteral("sr"));
  if (path.isEmpty()) return;
  // PNG is handled apart because the user is asked for a size first; leaving that question without
  // an answer writes nothing. The other types go through Export(), which makes its own checks.
  if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0) {
    Export(path);
    return;
  }
  if (const auto size = AskPngSize()) ExportPng(path, *size);
}

}  // namespace korvato
