#include "tformprog.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace korvato {

TFormProg::TFormProg(const QString& configDir, QWidget* parent) : QWidget(parent, Qt::Window), configDir_(configDir) {
  setObjectName(QStringLiteral("FormProg"));
  setWindowTitle(tr("烧录器配置"));
  setFont(QFont(QStringLiteral("Tahoma")));
  log_ = new QPlainTextEdit(this);
  log_->setObjectName(QStringLiteral("MemoLog"));
  log_->setReadOnly(true);
  auto* v = new QVBoxLayout(this);
  v->addWidget(log_);
}

void TFormProg::FormClose() {
  // The [Programmer] section is saved here once the programmer window has
  // its controls.
}

void TFormProg::AppendLog(const QString& text) { log_->appendPlainText(text); }

}  // namespace korvato
