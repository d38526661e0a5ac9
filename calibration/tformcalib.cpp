/*
 * Builds the analog calibration window and turns its buttons into register reads and writes. The
 * tabs come from the point and group tables, and their edits are kept by object name so that
 * handlers can find them again. A click validates the texts it needs, converts them to words and
 * passes one request to Send; the completion then logs what came of it. Independently, events of
 * the link refresh the latest raw readings and the last read-back block, which captures, the fill
 * button and the range copy work from. SetLink has to be called before anything can be sent.
 */
#include "tformcalib.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "base/app_settings.h"
#include "base/numbers.h"
#include "calibration_log.h"
#include "calibration_points.h"
#include "calibration_records.h"
#include "comm/core_texts.h"
#include "comm/link_events.h"
#include "comm/link_requests.h"
#include "link/frame.h"
#include "link/registers.h"

namespace korvato {
namespace {

// For texts that come from the tables; the lookup happens on each call, in the same context that
// tr() uses in the class.
QString Tr(const char* text) { return QCoreApplication::translate(kCalibContext, text); }

// 宋体 where it is installed; else a monospaced face that carries Chinese,
// so the columns of the read-back report stay aligned.
QFont LogFont() {
  const QStringList families = QFontDatabase::families();
  // The first installed name wins. The Chinese and the English name of the same font are both
  // tried, since which one the system lists can depend on its language.
  for (const char* name : {"宋体", "SimSun", "Noto Sans Mono CJK SC"}) {
    const QString family = QString::fromUtf8(name);
    // The list is checked first because QFont accepts an unknown family without complaint and
    // quietly substitutes another face, which could be proportional.
    if (families.contains(family)) return QFont(family, 12);
  }
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSize(12);
  return f;
}

// Half-open range: the register at start + count is already outside.
bool InCalibrationBlock(uint16_t reg) {
  return reg >= kCalibrationBlock.start && reg < kCalibrationBlock.start + kCalibrationBlock.count;
}

// The exception replies the calibration log shows: those to register reads
// and writes.
bool LoggedException(uint8_t function) {
  return function == kFnReadRegisters || function == kFnWriteRegister || function == kFnWriteRegisters;
}

}  // namespace

// The tabs are built first, which fills edits_ and editCaptions_; the log column and the final
// size follow, because the second resize needs a complete layout to ask for its size hint. Until
// LoadSettings runs, guard_ holds the built-in default.
TFormCalib::TFormCalib(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), guard_(kDefaultCalibInitGuard) {
  setObjectName(QStringLiteral("FormCalib"));
  setWindowTitle(tr("模拟量校准"));
  setFont(QFont(QStringLiteral("Tahoma")));
  resize(866, 469);

  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("PageControl1"));
  tabs->setAccessibleName(tr("模拟量校准"));
  auto* input = BuildInputTab();
  input->setObjectName(QStringLiteral("TabSheetDC"));
  auto* output = BuildOutputTab();
  output->setObjectName(QStringLiteral("TabSheet1"));
  tabs->addTab(input, tr("输入模拟量"));
  tabs->addTab(output, tr("输出模拟量"));
  tabs->addTab(BuildInitTab(), tr("清空校准参数"));
  tabs->setCurrentIndex(0);

  auto* right = new QVBoxLayout;
  // Two rows above the log: the log's column takes what the tabs leave.
  QHBoxLayout* rows[2] = {new QHBoxLayout, new QHBoxLayout};
  // QT_TR_NOOP only marks the texts, because a plain array cannot call tr() usefully for the
  // tools; the translation happens in the loop below.
  const struct {
    const char* name;
    const char* text;
    void (TFormCalib::*click)();
  } top[] = {{"ButtonClear", QT_TR_NOOP("清屏"), &TFormCalib::ButtonClearClick},
             {"Button12", QT_TR_NOOP("读校准参数"), &TFormCalib::Button12Click},
             {"Button38", QT_TR_NOOP("填充到编辑框"), &TFormCalib::Button38Click},
             {"Button17", QT_TR_NOOP("打开校准"), &TFormCalib::Button17Click},
             {"Button20", QT_TR_NOOP("关闭校准"), &TFormCalib::Button20Click}};
  for (int i = 0; i < 5; ++i) {
    auto* b = AddButton(this, top[i].name, tr(top[i].text));
    connect(b, &QPushButton::clicked, this, top[i].click);
    b->setMinimumWidth(40);
    // Integer division puts buttons 0 to 2 in the first row and 3 and 4 in the second.
    rows[i / 3]->addWidget(b);
  }
  // Works only after the loop, which has created the button under this name as a child of the
  // window.
  findChild<QPushButton*>(QStringLiteral("ButtonClear"))->setMaximumWidth(52);
  rows[1]->addStretch(1);
  for (auto* r : rows) {
    r->setSpacing(2);
    right->addLayout(r);
  }
  // The argument is the initial content, so the log shows the word Memo1 until it is cleared.
  memo_ = new QPlainTextEdit(QStringLiteral("Memo1"), this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setAccessibleName(tr("校准日志"));
  memo_->setReadOnly(true);
  // Report lines are columns: they scroll instead of wrapping.
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setFont(LogFont());
  // Wide enough for a confirmation line ("写入成功. 06H指令, 寄存器0xC0DF =
  // 0x0001" in either language) without scrolling.
  memo_->setMinimumWidth(memo_->fontMetrics().horizontalAdvance(
                             ConfirmationLine(kFnWriteRegister, 0xC0DF, 0x0001).value_or(QString()) + QStringLiteral("  ")) +
                         memo_->verticalScrollBar()->sizeHint().width() + 2 * memo_->frameWidth() + 8);
  right->addWidget(memo_, 1);

  auto* root = new QHBoxLayout(this);
  root->setContentsMargins(4, 4, 4, 4);
  root->addWidget(tabs, 0);
  root->addLayout(right, 1);
  // The design's size, or what the log and the English captions need.
  resize(std::max(866, sizeHint().width()), 469);
}

// Creates an edit and enters it in both maps under its object name. ReadFloat, ReadCode,
// ReadDacWord and Button38Click depend on that entry, so names must be unique: a second edit with
// the same name would take the place of the first in the maps. The caption is what an error
// message uses to tell the user which field is meant.
QLineEdit* TFormCalib::AddEdit(QWidget* parent, const char* name, const char* initial, const QString& caption) {
  auto* e = new QLineEdit(QString::fromLatin1(initial), parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setAccessibleName(caption);
  e->setFixedWidth(60);  // "1200.000" fits
  edits_.insert(e->objectName(), e);
  editCaptions_.insert(e->objectName(), caption);
  return e;
}

// The visible text doubles as the accessible name. Since many buttons share a caption, callers add
// a description that says which row or group is meant.
QPushButton* TFormCalib::AddButton(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAccessibleName(text);
  return b;
}

// Lays out labels in column 0 and then edit and button pairs from column 1. The points of a row
// must stand together in kCapturePoints, because a change of row is the only thing that restarts
// the columns.
QWidget* TFormCalib::BuildInputTab() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->setHorizontalSpacing(3);
  grid->setVerticalSpacing(6);
  auto rowOf = [](int row) { return row < 2 ? row : row + 1; };  // Button10 sits below CH2
  for (size_t r = 0; r < kInputRows.size(); ++r) {
    auto* label = new QLabel(Tr(kInputRows[r].caption), page);
    // The points sit close together; their caption keeps a gap of its own.
    label->setContentsMargins(0, 0, 6, 0);
    grid->addWidget(label, rowOf(int(r)), 0);
  }
  int column = 0, lastRow = -1;
  for (size_t i = 0; i < kCapturePoints.size(); ++i) {
    const CapturePoint& p = kCapturePoints[i];
    // Four points use columns 1 to 8; column 9 takes the spare width.
    if (p.row != lastRow) column = 1;
    lastRow = p.row;
    const QString caption = Tr(kInputRows[p.row].caption) + QLatin1Char(' ') + Tr(p.caption);
    auto* edit = AddEdit(page, p.edit, p.initial, caption);
    auto* button = AddButton(page, p.button, Tr(p.caption));
    button->setAccessibleDescription(caption);
    button->setFixedWidth(52);  // four points and their edits in a row
    grid->addWidget(edit, rowOf(p.row), column++);
    grid->addWidget(button, rowOf(p.row), column++);
    // The index is captured by value, as the loop variable is gone by the time of a click; the
    // handler looks the point up again.
    connect(button, &QPushButton::clicked, this, [this, i] { CapturePointClick(int(i)); });
  }
  auto* copy = AddButton(page, "Button10", tr("复制到其他量程"));
  connect(copy, &QPushButton::clicked, this, &TFormCalib::Button10Click);
  // Grid row 2 is the one rowOf skips; four columns span the two edit and button pairs of the
  // channel rows above.
  grid->addWidget(copy, 2, 1, 1, 4);
  // rowOf(8) is 9, the first row below the last label, so spare height collects at the bottom.
  grid->setRowStretch(rowOf(int(kInputRows.size())), 1);
  grid->setColumnStretch(9, 1);
  return page;
}

// Stacks the groups with one running row counter: a heading row with the write button, then one
// row per point. With the present tables the headings land in rows 0, 4 and 10.
QWidget* TFormCalib::BuildOutputTab() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  int row = 0;
  for (size_t g = 0; g < kOutputGroups.size(); ++g) {
    const OutputGroup& group = kOutputGroups[g];
    // The increment uses up a whole grid row as a spacer, so it must come before the heading is
    // placed.
    if (g > 0) grid->setRowMinimumHeight(row++, 8);
    grid->addWidget(new QLabel(Tr(group.codeCaption), page), row, 1, 1, 2);
    grid->addWidget(new QLabel(Tr(group.measuredCaption), page), row, 3);
    auto* write = AddButton(page, group.writeButton, tr("写入"));
    write->setAccessibleDescription(Tr(group.codeCaption));
    connect(write, &QPushButton::clicked, this, [this, g] { WriteOutputClick(int(g)); });
    grid->addWidget(write, row, 4);
    ++row;
    for (size_t i = 0; i < group.points.size(); ++i) {
      const OutputPoint& p = group.points[i];
      const QString point = Tr(kPointCaptions[i]);
      grid->addWidget(new QLabel(point, page), row, 0);
      grid->addWidget(AddEdit(page, p.codeEdit, p.codeInitial, Tr(group.codeCaption) + QLatin1Char(' ') + point), row,
                      1);
      auto* set = AddButton(page, p.setButton, Tr(group.setCaption));
      set->setAccessibleDescription(Tr(group.codeCaption) + QLatin1Char(' ') + point);
      // Group and point index both go by value into the handler; the write button above needs the
      // group alone, since it sends all points at once.
      connect(set, &QPushButton::clicked, this, [this, g, i] { SetOutputClick(int(g), int(i)); });
      grid->addWidget(set, row, 2);
      grid->addWidget(
          AddEdit(page, p.measuredEdit, p.measuredInitial, Tr(group.measuredCaption) + QLatin1Char(' ') + point), row,
          3);
      ++row;
    }
  }
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(5, 1);
  return page;
}

QWidget* TFormCalib::BuildInitTab() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  v->addWidget(new QLabel(tr("按照理论计算值填充校准参数"), page));
  auto* init = AddButton(page, "Button13", tr("初始化校准参数"));
  connect(init, &QPushButton::clicked, this, &TFormCalib::Button13Click);
  auto* row = new QHBoxLayout;
  row->addWidget(init);
  row->addStretch(1);
  v->addLayout(row);
  auto* warning = new QLabel(tr("初始化话后需要重新进行模拟量校准，否则误差很大"), page);
  warning->setObjectName(QStringLiteral("LabelInitWarning"));
  warning->setStyleSheet(QStringLiteral("color: red"));
  v->addWidget(warning);
  v->addStretch(1);
  return page;
}

// Connects the window to the link. Requests go out through `requests`, while the data they bring
// arrives as events: raw readings are kept without logging, confirmed writes and exception replies
// become log lines, and a block is stored and reported.
void TFormCalib::SetLink(const LinkEvents* events, LinkRequests* requests) {
  tcp_ = requests;
  Subscribe<RawAdc>(events, this, [this](const RawAdc& r) { raw_ = r; });
  Subscribe<WriteConfirmed>(events, this, [this](const WriteConfirmed& w) {
    if (auto line = WriteConfirmedLine(w.function, w.reg, w.value)) AppendLog(*line);
  });
  Subscribe<ExceptionReply>(events, this, [this](const ExceptionReply& e) {
    if (LoggedException(e.function)) AppendLog(CoreTexts::Exception(e.function));
  });
  Subscribe<CalibrationCopy>(events, this, [this](const CalibrationCopy& copy) {
    copy_ = copy;
    // Button12Click clears this flag before it asks for the block, and its completion reads it to
    // tell an answer that carried the block from one that did not.
    blockArrived_ = true;
    for (const QString& line : CalibrationReportLines(copy)) AppendLog(line);
  });
}

// A settings file without the value falls back to the default, so guard_ is never left over from
// an earlier load.
void TFormCalib::LoadSettings(const AppSettings& s) { guard_ = s.calibInitGuard.value_or(kDefaultCalibInitGuard); }

// Saves the value in use, so a default that was filled in on loading is written out explicitly.
void TFormCalib::SaveSettings(AppSettings& s) const { s.calibInitGuard = guard_; }

void TFormCalib::AppendLog(const QString& text) {
  memo_->appendPlainText(text);
  // The newest line stays in view.
  memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

// Modal: exec() runs an event loop until the box is closed, so link events can still arrive and
// change raw_ or copy_ before the calling handler goes on.
void TFormCalib::ShowMessage(const QString& text) {
  QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.exec();
}

bool TFormCalib::Confirm(const QString& text) {
  QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::NoButton, this);
  QPushButton* yes = box.addButton(tr("初始化"), QMessageBox::AcceptRole);
  QPushButton* no = box.addButton(tr("取消"), QMessageBox::RejectRole);
  // Enter therefore cancels, and Escape does too, as the button with the reject role. Only a
  // deliberate press of the other button returns true.
  box.setDefaultButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

// Reads an edit in the window's locale. On bad input it tells the user itself and returns nothing,
// so callers just stop without a message of their own. The name must belong to an edit made by
// AddEdit, as the pointer is used unchecked.
std::optional<double> TFormCalib::ReadFloat(const char* name) {
  const QLineEdit* e = edits_.value(QString::fromLatin1(name));
  const auto v = LocaleFloat(e->text(), locale());
  // Every value travels as a single float, or as a word cut from one.
  if (!v || std::fabs(*v) > FLT_MAX) {
    ShowMessage(tr("%1：“%2”不是有效的数值").arg(editCaptions_.value(e->objectName()), e->text()));
    return std::nullopt;
  }
  return v;
}

std::optional<uint16_t> TFormCalib::ReadCode(const char* name) {
  const QLineEdit* e = edits_.value(QString::fromLatin1(name));
  // A register value: 0 … 65535, or a negative number as its 16-bit pattern.
  const auto v = StrictInt(e->text(), INT_MIN, INT_MAX);
  if (!v) {
    ShowMessage(tr("%1：“%2”不是有效的整数值").arg(editCaptions_.value(e->objectName()), e->text()));
    return std::nullopt;
  }
  if (*v < -32768 || *v > 65535) {
    ShowMessage(tr("%1：“%2”超出范围 -32768 … 65535").arg(editCaptions_.value(e->objectName()), e->text()));
    return std::nullopt;
  }
  // The conversion wraps modulo 65536: -1 becomes 0xFFFF and -32768 becomes 0x8000, while 40000
  // stays as it is.
  return uint16_t(*v);
}

// Two checks, each with its own message, so a failure shows exactly one: ReadFloat reports text
// that is no number, this method a number too large for a signed word. 1500.7 passes and is sent
// as 1500; 40000 is refused here although ReadCode would take it.
std::optional<uint16_t> TFormCalib::ReadDacWord(const char* name) {
  const auto v = ReadFloat(name);
  if (!v) return std::nullopt;
  const auto word = DacWord(*v);
  if (!word) {
    const QLineEdit* e = edits_.value(QString::fromLatin1(name));
    ShowMessage(tr("%1：“%2”超出范围 -32768 … 32767").arg(editCaptions_.value(e->objectName()), e->text()));
  }
  return word;
}

// Common end of single and block writes. `value` is the value written for a single write but the
// number of registers for a block, as QueueBlock passes it.
void TFormCalib::WriteFinished(uint16_t reg, uint16_t value, const Completion& c) {
  if (c.outcome == Outcome::Answered) {
    // The link confirms writes up to 0xC0DF in the log; the last points of
    // the block lie past that and are confirmed here.
    if (InCalibrationBlock(reg) && !WriteConfirmedLine(c.function, reg, value))
      if (auto line = ConfirmationLine(c.function, reg, value)) AppendLog(*line);
    return;
  }
  if (auto line = WriteFailedLine(reg, c.outcome)) AppendLog(*line);
}

// The one way out for the window's requests. Without a link the request is dropped and `done` does
// not run, so handlers that log before sending check tcp_ themselves if the line should depend on
// it. Using the same lane throughout keeps a capture, a set and a read in the order they were
// pressed.
void TFormCalib::Send(Request r, LinkRequests::Done done) {
  if (!tcp_) return;
  r.timeoutMs = kMailboxReplyMs;  // the block's flash write takes its time
  tcp_->Submit(std::move(r), Lane::InOrder, LinkRequests::Guarded(this, std::move(done)));
}

// Register and value are copied into the completion, which runs after this call has returned.
void TFormCalib::QueueWrite(uint16_t reg, uint16_t value) {
  Send(Request::Write(reg, value), [this, reg, value](const Completion& c) { WriteFinished(reg, value, c); });
}

void TFormCalib::QueueBlock(uint16_t reg, std::vector<uint16_t> values) {
  // Only the count is kept for the log, not the words: 4 for a captured point, 128 for the range
  // copy.
  const uint16_t count = uint16_t(values.size());
  Send(Request::WriteBlock(reg, values), [this, reg, count](const Completion& c) { WriteFinished(reg, count, c); });
}

// Pairs the latest raw reading with the typed true value and writes both as four registers. For
// example, a reading of 12.5 with "10.0" at the second CH2 point sends 0x4148, 0x0000, 0x4120,
// 0x0000 to CALIB_CH2 + 4.
void TFormCalib::CapturePointClick(int index) {
  const CapturePoint& p = kCapturePoints.at(size_t(index));
  // The reading the decoder kept; no new request.
  const float x = raw_.*RawReading(p.input);
  const auto y = ReadFloat(p.edit);
  if (!y) return;
  // Narrowed once, so the log line and the registers carry the same number.
  const float yf = float(*y);
  const auto words = PointWords(x, yf);
  // In order, so the log keeps the order of the wire.
  if (tcp_) AppendLog(PointLine(p, x, yf));
  QueueBlock(p.reg, {words.begin(), words.end()});
}

void TFormCalib::SetOutputClick(int g, int i) {
  const OutputGroup& group = kOutputGroups.at(size_t(g));
  const OutputPoint& p = group.points[size_t(i)];
  const auto code = ReadCode(p.codeEdit);
  // The code is read first, so a bad entry is reported even when no link is set.
  if (!code || !tcp_) return;
  QueueWrite(group.setReg, *code);
}

// Collects the whole record before queuing anything: the first bad edit ends the method, and the
// instrument never gets part of a record. The inner loops take code, then measured value, which
// gives the order x1, y1, x2, y2. Both formats end up with eight words at present, two points of
// two floats or four points of two single words.
void TFormCalib::WriteOutputClick(int g) {
  const OutputGroup& group = kOutputGroups.at(size_t(g));
  std::vector<uint16_t> words;
  if (group.floats) {
    std::vector<float> values;
    for (const OutputPoint& p : group.points)
      for (const char* edit : {p.codeEdit, p.measuredEdit}) {
        const auto v = ReadFloat(edit);
        if (!v) return;
        values.push_back(float(*v));
      }
    words = FloatWords(values);
  } else {
    for (const OutputPoint& p : group.points)
      for (const char* edit : {p.codeEdit, p.measuredEdit}) {
        const auto w = ReadDacWord(edit);
        if (!w) return;
        words.push_back(*w);
      }
  }
  QueueBlock(group.record, std::move(words));
}

void TFormCalib::ButtonClearClick() { memo_->clear(); }

void TFormCalib::Button12Click() {
  if (!tcp_) return;
  // Must be cleared before sending; a flag left from an earlier read would make a failed one look
  // as if the block had come.
  blockArrived_ = false;
  // The completion logs only a failure. The report itself is written by the CalibrationCopy
  // subscription.
  Send(Request::Read(kCalibrationBlock), [this](const Completion& c) {
    if (auto line = ReadFailedLine(c.outcome, blockArrived_)) AppendLog(*line);
  });
}

// Replaces typed values with those of copy_, without asking. The texts are made in the same locale
// ReadFloat parses with, so they can be written back as they stand, and a name with no edit is
// passed over.
void TFormCalib::Button38Click() {
  for (const EditText& t : FillTexts(copy_, locale()))
    if (QLineEdit* e = edits_.value(QString::fromLatin1(t.edit))) e->setText(t.text);
}

// Opening, closing and initializing all write to CALIB_CTRL; only the value differs.
void TFormCalib::Button17Click() { QueueWrite(CALIB_CTRL, kCalibCtrlOpen); }

void TFormCalib::Button20Click() { QueueWrite(CALIB_CTRL, kCalibCtrlClose); }

void TFormCalib::Button13Click() {
  // It erases what the technician calibrated.
  if (!Confirm(tr("初始化将用理论计算值覆盖仪器中的全部校准参数，之后需要重新进行模拟量校准。\n确定要初始化吗？")))
    return;
  // Reached only after the user has agreed. The value comes from the settings and not from a
  // constant, unlike the open and close codes.
  QueueWrite(CALIB_CTRL, guard_);
}

// Works from copy_, the block last received, and not from the texts in the edits. Ranges 2 to 8
// are recomputed inside copy_, and the single write of 128 registers carries range 1 of both
// channels along with them. Since range 1 itself is not altered, pressing the button again gives
// the same words.
void TFormCalib::Button10Click() {
  AppendLog(CopyRangesLine());
  CopyToOtherRanges(copy_);
  QueueBlock(kCalibrationBlock.start, ChannelRangeWords(copy_));
}

}  // namespace korvato
