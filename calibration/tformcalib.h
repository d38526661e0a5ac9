#pragma once
// "模拟量校准": the calibration window, shown non-modal from the main window.
#include <QWidget>

class QPlainTextEdit;

namespace korvato {

class InstrumentLink;

class TFormCalib : public QWidget {
  Q_OBJECT
 public:
  explicit TFormCalib(QWidget* parent = nullptr);
  void SetLink(InstrumentLink* tcp);

 public slots:
  void AppendLog(const QString& text);

 private:
  InstrumentLink* tcp_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
};

}  // namespace korvato
