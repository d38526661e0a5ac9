/*
 * Runs protocol decoders over the samples shown on a chart and puts their annotations into rows
 * and a table. Each Show call wraps its data in a Job, Submit numbers it and posts it to the
 * worker's thread, and the outcomes come back as a queued call to Take on the GUI thread.
 * generation_ ties the two sides together: a job or result whose number no longer matches it is
 * stale and dropped. The worker reads the Job's own copy of the specs, so specs_, shown_ and last_
 * need no lock.
 */
#include "decode_panel.h"

#include <QAbstractButton>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>
#include <utility>

#include "base/atomic_file.h"
#include "data_label.h"
#include "decode/annotation_csv.h"
#include "decode_rows.h"
#include "decode_table_model.h"
#include "message_hook.h"
#include "out_of_sight.h"
#include "plain_text_delegate.h"
#include "save_dialog.h"

namespace korvato {

// One capture with all a run needs. The sources are tried in order: the capture, then the analog
// channels, then the logic levels. Submit fills in generation and specs, and once posted the job
// must not change, as the worker reads it without a lock.
struct DecodePanel::Job {
  Job(double rate, double x, double dx) : rateHz(rate), x0(x), xPerSample(dx) {}
  uint64_t generation = 0;
  std::vector<decode::DecodeSpec> specs;
  std::shared_ptr<const Capture> capture;  // analog: the oscilloscope's channels
  bool enabled[2] = {true, true};
  std::vector<std::vector<float>> analog;    // or these
  std::vector<std::vector<uint8_t>> levels;  // logic: used when there is no analog data
  double rateHz = 0, x0 = 0, xPerSample = 1;
};

DecodePanel::DecodePanel(QCustomPlot* chart, int channels, QWidget* parent) : QWidget(parent), channels_(channels) {
  setObjectName(QStringLiteral("PanelDecode"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(2);
  auto* line = new QHBoxLayout;
  auto* caption = new QLabel(tr("解码"), this);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("EditDecode"));
  edit_->setPlaceholderText(QStringLiteral("uart:ch=1:baud=115200; i2c:scl=1:sda=2"));
  edit_->setAccessibleName(tr("解码"));
  edit_->setToolTip(tr("解码器及其选项，如 uart:ch=1:baud=115200；多个以 ; 分隔；threshold=V 为逻辑门限"));
  caption->setBuddy(edit_);
  apply_ = new QPushButton(tr("应用"), this);
  apply_->setObjectName(QStringLiteral("ButtonDecode"));
  export_ = new QPushButton(tr("导出解码表…"), this);
  export_->setObjectName(QStringLiteral("ButtonDecodeExport"));
  // Stays off until Take finds at least one annotation to write.
  export_->setEnabled(false);
  status_ = new DataLabel(this);
  status_->setMaxLines(2);
  status_->setObjectName(QStringLiteral("LabelDecodeStatus"));
  line->addWidget(caption);
  line->addWidget(edit_, 1);
  line->addWidget(apply_);
  line->addWidget(export_);
  v->addLayout(line);
  v->addWidget(status_);
  rows_ = new DecodeRows(chart, this);
  v->addWidget(rows_);
  model_ = new DecodeTableModel(this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("TableDecode"));
  table_->setModel(model_);
  table_->setItemDelegate(new PlainTextDelegate(table_));
  table_->setWordWrap(false);
  table_->setAccessibleName(tr("解码结果"));
  // The view's own parts (headers, their scroll bars, the corner button) are
  // controls a screen reader lands on too.
  for (auto* w : table_->findChildren<QWidget*>())
    if (w->accessibleName().isEmpty()) w->setAccessibleName(tr("解码结果"));
  for (auto* b : table_->findChildren<QAbstractButton*>()) b->setText(tr("解码结果"));
  apply_->setAccessibleName(apply_->text());
  export_->setAccessibleName(export_->text());
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setMaximumHeight(100);
  table_->hide();
  status_->hide();
  v->addWidget(table_);
  connect(edit_, &QLineEdit::returnPressed, this, &DecodePanel::ButtonDecodeClick);
  connect(apply_, &QPushButton::clicked, this, &DecodePanel::ButtonDecodeClick);
  connect(export_, &QPushButton::clicked, this, &DecodePanel::ButtonDecodeExportClick);

  // The decoders' interpreter starts on this thread with the first run and
  // every run stays here, away from the GUI's events and paints.
  thread_ = new QThread(this);
  thread_->setObjectName(QStringLiteral("decode"));
  // Made without a parent, since Qt refuses to move an object that has one to another thread; the
  // finished signal deletes it instead.
  worker_ = new QObject;
  worker_->moveToThread(thread_);
  connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
  thread_->start();
}

// The wait lets a run in progress end first, because it still reads generation_ and posts to this
// panel. A long decode therefore delays the closing.
DecodePanel::~DecodePanel() {
  thread_->quit();
  thread_->wait();
}

// Parses every part before storing any, so one refused spec leaves the former decoders in force
// while the line keeps the new text. Blank parts are skipped: "a; ;b" yields two specs.
bool DecodePanel::SetSpecs(const QString& specs) {
  edit_->setText(specs);
  std::vector<decode::DecodeSpec> parsed;
  for (const QString& part : specs.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const std::string text = part.trimmed().toStdString();
    if (text.empty()) continue;
    std::string error;
    auto spec = decode::ParseDecodeSpec(text, channels_, error);
    if (!spec) {
      status_->setDataText(QString::fromStdString(error));
      status_->show();
      return false;
    }
    parsed.push_back(std::move(*spec));
  }
  specs_ = std::move(parsed);
  status_->setDataText(QString());
  status_->hide();
  // Take pairs outcomes with specs_ by index, so a result made for the old list must not reach it.
  ++generation_;  // what is under way was for the old specs
  if (last_) {
    // A copy, because the worker may still be reading the old job while Submit writes a new
    // generation and specs.
    auto again = std::make_shared<Job>(*last_);
    Submit(std::move(again));
  }
  // Submit posts nothing without specs, so no Take will come to clear the old annotations.
  if (specs_.empty()) {
    shown_.clear();
    rows_->Show({}, 0, 1);
    model_->Show(&shown_);
    table_->hide();
    export_->setEnabled(false);
  }
  return true;
}

void DecodePanel::ButtonDecodeClick() { SetSpecs(edit_->text()); }

void DecodePanel::ShowAnalog(std::vector<std::vector<float>> channels, double rateHz, double x0, double xPerSample) {
  auto job = std::make_shared<Job>(rateHz, x0, xPerSample);
  job->analog = std::move(channels);
  Submit(std::move(job));
}

void DecodePanel::ShowCapture(std::shared_ptr<const Capture> capture, bool ch1, bool ch2, double rateHz, double x0,
                              double xPerSample) {
  auto job = std::make_shared<Job>(rateHz, x0, xPerSample);
  job->capture = std::move(capture);
  job->enabled[0] = ch1;
  job->enabled[1] = ch2;
  Submit(std::move(job));
}

void DecodePanel::ShowLogic(std::vector<std::vector<uint8_t>> levels, double rateHz, double x0, double xPerSample) {
  auto job = std::make_shared<Job>(rateHz, x0, xPerSample);
  job->levels = std::move(levels);
  Submit(std::move(job));
}

// Remembers the job even when it can't run now, so that specs entered later, or the page being
// shown, still decode what is on the chart.
void DecodePanel::Submit(std::shared_ptr<Job> job) {
  last_ = job;
  // Behind another page only the newest capture is kept, decoded once the
  // page is shown again.
  waiting_ = !specs_.empty() && OutOfSight(this);
  if (specs_.empty() || waiting_) return;
  // Taking a new number outdates all earlier jobs. If 5 is running when 6 and 7 arrive, 6 is
  // skipped at its start, 5's result is dropped in Take, and only 7 is shown.
  job->generation = submitted_ = ++generation_;
  job->specs = specs_;
  // The lambda holds the job by shared pointer, which keeps the samples alive for the spans below
  // even after last_ moves on.
  QMetaObject::invokeMethod(
      worker_,
      [this, job] {
        // A newer capture is queued behind this one: it alone is worth decoding.
        if (job->generation != generation_.load()) return;
        std::vector<decode::DecodeOutcome> outcomes;
        std::vector<std::span<const float>> analog(job->analog.begin(), job->analog.end());
        if (const Capture* c = job->capture.get()) {
          // Only the first depth samples count: a vector of 4096 with a depth of 1000 gives 1000.
          // A hidden channel becomes an empty span but keeps its slot, so the other channel's
          // number doesn't shift.
          const auto kept = [&](int ch, const std::vector<float>& v) {
            return job->enabled[ch] ? std::span<const float>(v).first(std::min<size_t>(v.size(), c->depth))
                                    : std::span<const float>();
          };
          analog = {kept(0, c->ch1), kept(1, c->ch2)};
        }
        // A capture fills two slots even with both channels hidden, so it is never taken for logic
        // data.
        const bool logic = analog.empty();
        const decode::LogicSamples levels =
            logic ? decode::FromLevels(job->levels, job->rateHz) : decode::LogicSamples{};
        // One outcome per spec, in the same order; Take relies on this to name the spec behind an
        // error.
        for (const auto& spec : job->specs)
          outcomes.push_back(logic ? decode::Decode(spec, levels) : decode::DecodeAnalog(spec, analog, job->rateHz));
        // Widgets may be touched only on the GUI thread, so the outcomes are moved into a call
        // queued to the panel.
        QMetaObject::invokeMethod(
            this,
            [this, g = job->generation, o = std::move(outcomes), x0 = job->x0, dx = job->xPerSample]() mutable {
              Take(g, std::move(o), x0, dx);
            },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void DecodePanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The flag is cleared before Submit, which may set it again if the panel is still out of sight.
  if (std::exchange(waiting_, false) && last_) Submit(last_);
}

void DecodePanel::Take(uint64_t generation, std::vector<decode::DecodeOutcome> outcomes, double x0, double xPerSample) {
  // Checked again here, as a newer capture or other specs may have come during the decoding or
  // while this call was queued.
  if (generation != generation_.load()) return;
  // Once this equals submitted_, busy() turns false.
  taken_ = generation;
  shown_ = std::move(outcomes);
  QString problems;
  size_t count = 0;
  for (size_t i = 0; i < shown_.size(); ++i) {
    count += shown_[i].annotations.size();
    // Each decoder's message is cut to 300 characters and put after its spec's text; the other
    // decoders' annotations are still shown.
    if (!shown_[i].error.empty())
      problems += QString::fromStdString(specs_[i].text + ": " + shown_[i].error.substr(0, 300)) + QLatin1Char('\n');
  }
  status_->setDataText(problems.trimmed());
  status_->setVisible(!problems.isEmpty());
  rows_->Show(shown_, x0, xPerSample);
  model_->Show(&shown_);
  table_->setVisible(true);
  export_->setEnabled(count > 0);
  emit decoded();
}

// Writes the outcomes on screen, which may be older than a capture still being decoded. `error`
// may be null and is set only on failure.
bool DecodePanel::ExportCsv(const QString& path, QString* error) const {
  const std::string text = decode::AnnotationsCsv(shown_);
  const WriteResult written = WriteFileAtomic(path, QByteArrayView(text.data(), qsizetype(text.size())));
  if (!written && error) *error = written.reason;
  return bool(written);
}

void DecodePanel::ButtonDecodeExportClick() {
  const QString path =
      AskSaveName(this, tr("导出解码表"), QStringLiteral("decoded.csv"), tr("CSV 文件 (*.csv)"), QStringLiteral("csv"));
  // Without a path nothing is written and no message appears.
  if (path.isEmpty()) return;
  QString error;
  if (!ExportCsv(path, &error))
    ShowMessage(this, tr("无法写入文件 %1：\n%2").arg(QDir::toNativeSeparators(path), error));
}

}  // namespace korvato
