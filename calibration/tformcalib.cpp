#include "tformcalib.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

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

}  // namespace korvato
