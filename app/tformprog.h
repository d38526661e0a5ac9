#pragma once
// "烧录器配置": the programmer window. A shell for now: its log box and the
// close hook that will save the [Programmer] settings.
#include <QWidget>

class QPlainTextEdit;

namespace korvato {

class TFormProg : public QWidget {
  Q_OBJECT
 public:
  explicit TFormProg(const QString& configDir, QWidget* parent = nullptr);
  // Run by the main window's close, before it writes app.ini.
  void FormClose();

 public slots:
  void AppendLog(const QString& text);

 private:
  QString configDir_;
  QPlainTextEdit* log_ = nullptr;
};

}  // namespace korvato
