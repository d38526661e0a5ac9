#pragma once
// "设置串口": the port of the USB link (one of the ports the system lists,
// with its description and USB ids, or a path typed in), its baud rate and
// parity.
#include <QDialog>
#include <QString>

#include "comm/serial_format.h"

class QComboBox;
class QLabel;

namespace korvato {

struct SerialChoice {
  QString port;
  SerialFormat format;
};

class SerialPortDialog : public QDialog {
  Q_OBJECT
 public:
  explicit SerialPortDialog(const SerialChoice& current, QWidget* parent = nullptr);
  SerialChoice choice() const { return choice_; }

  // "COM3  (USB 串行设备, USB 0483:5740)"; the name alone without either.
  static QString PortItemText(const QString& name, const QString& description, std::optional<quint16> vendor,
                              std::optional<quint16> product);

 public slots:
  void accept() override;
  void FillPorts();  // "刷新"

 private:
  QComboBox* port_ = nullptr;
  QComboBox* baud_ = nullptr;
  QComboBox* parity_ = nullptr;
  QLabel* error_ = nullptr;
  SerialChoice choice_;
};

}  // namespace korvato
