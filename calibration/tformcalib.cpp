#include "tformcalib.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "calibration_log.h"
#include "comm/core_texts.h"
#include "comm/instrument_link.h"

namespace korvato {

TFormCalib::TFormCalib(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormCalib"));
  setWindowTitle(tr("模拟量校准"));
  setFont(QFont(QStringLiteral("Tahoma")));
  resize(866, 469);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setReadOnly(true);
  auto* v = new QVBoxLayout(this);
  v->addWidget(memo_);
}

void TFormCalib::AppendLog(const QString& text) { memo_->appendPlainText(text); }

void TFormCalib::SetLink(InstrumentLink* tcp) {
  tcp_ = tcp;
  connect(tcp_, &InstrumentLink::writeConfirmed, this, [this](quint8 function, quint16 reg, quint16 value) {
    if (auto line = WriteConfirmedLine(function, reg, value)) AppendLog(*line);
  });
  connect(tcp_, &InstrumentLink::exceptionReply, this,
          [this](quint8 function, quint8) { AppendLog(CoreTexts::Exception(function)); });
  connect(tcp_, &InstrumentLink::calibrationReceived, this, [this](const CalibrationCopy& copy) {
    for (const QString& line : CalibrationReportLines(copy)) AppendLog(line);
  });
}

}  // namespace korvato
