/*
 * Lets the user pick or type a serial port, baud rate and parity, and keeps the result in choice_.
 * The constructor copies the current settings there and FillPorts lists the system's ports, again
 * on each refresh. accept checks the fields and writes choice_ only when all are valid, so after a
 * cancel choice() still returns what was passed in. Each listed port carries its plain name as
 * item data beside the longer text shown, and both FillPorts and accept have to tell such an item
 * from typed text.
 */
#include "serial_port_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

#include "base/numbers.h"

namespace korvato {
namespace {

constexpr int kRates[] = {9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600, 1000000, 2000000};
constexpr SerialParity kParities[] = {SerialParity::None, SerialParity::Odd, SerialParity::Even};

// Windows opens a port by a name such as COM3. Elsewhere the full path is used, /dev/ttyACM0
// rather than ttyACM0, which is also the form a user would type.
QString PortNameOf(const QSerialPortInfo& info) {
#ifdef Q_OS_WIN
  return info.portName();
#else
  return info.systemLocation();
#endif
}

}  // namespace

QString SerialPortDialog::PortItemText(const QString& name, const QString& description, std::optional<quint16> vendor,
                                       std::optional<quint16> product) {
  QStringList about;
  if (!description.isEmpty()) about << description;
  // The ids are shown only as a pair, each as four hex digits with leading zeros: 0x403 becomes
  // 0403.
  if (vendor && product)
    about << QStringLiteral("USB %1:%2").arg(*vendor, 4, 16, QLatin1Char('0')).arg(*product, 4, 16, QLatin1Char('0'));
  return about.isEmpty() ? name : name + QStringLiteral("  (") + about.join(QStringLiteral(", ")) + QLatin1Char(')');
}

SerialPortDialog::SerialPortDialog(const SerialChoice& current, QWidget* parent) : QDialog(parent), choice_(current) {
  setObjectName(QStringLiteral("SerialPortDialog"));
  setWindowTitle(tr("设置串口"));
  auto* v = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  port_ = new QComboBox(this);
  port_->setObjectName(QStringLiteral("ComboBoxSerialPort"));
  port_->setEditable(true);
  // Keeps Enter from adding the typed text to the list, where it would be an item without a port
  // name as its data.
  port_->setInsertPolicy(QComboBox::NoInsert);
  port_->setMinimumContentsLength(32);
  auto* refresh = new QPushButton(tr("刷新"), this);
  refresh->setObjectName(QStringLiteral("ButtonRefreshPorts"));
  auto* portRow = new QHBoxLayout;
  portRow->addWidget(port_, 1);
  portRow->addWidget(refresh);
  baud_ = new QComboBox(this);
  baud_->setObjectName(QStringLiteral("ComboBoxBaudRate"));
  baud_->setEditable(true);
  baud_->setInsertPolicy(QComboBox::NoInsert);
  for (int r : kRates) baud_->addItem(QString::number(r));
  // Set as text rather than by index, so a rate missing from kRates, such as 250000, still shows.
  baud_->setEditText(QString::number(current.format.baud));
  parity_ = new QComboBox(this);
  parity_->setObjectName(QStringLiteral("ComboBoxParity"));
  // These texts must stay in the order of kParities, as accept turns the index back into a parity
  // through that array.
  parity_->addItems({tr("无校验"), tr("奇校验"), tr("偶校验")});
  for (int i = 0; i < int(std::size(kParities)); ++i)
    if (kParities[i] == current.format.parity) parity_->setCurrentIndex(i);

  const struct {
    const QString caption;
    QWidget* field;
    QLayout* row;
  } rows[] = {{tr("串口："), port_, portRow}, {tr("波特率："), baud_, nullptr}, {tr("奇偶校验："), parity_, nullptr}};
  for (const auto& r : rows) {
    auto* label = new QLabel(r.caption, this);
    label->setBuddy(r.field);
    // Drops the full-width colon (U+FF1A), so the accessible name of "串口：" is "串口".
    r.field->setAccessibleName(QString(r.caption).remove(QChar(0xFF1A)));
    if (r.row)
      form->addRow(label, r.row);
    else
      form->addRow(label, r.field);
  }
  v->addLayout(form);
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("LabelSerialError"));
  error_->setStyleSheet(QStringLiteral("color: #b00000"));
  v->addWidget(error_);

  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(tr("确定"), this);
  ok->setObjectName(QStringLiteral("ButtonSerialOk"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(tr("取消"), this);
  cancel->setObjectName(QStringLiteral("ButtonSerialCancel"));
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  v->addLayout(buttons);
  for (QPushButton* b : {refresh, ok, cancel}) b->setAccessibleName(b->text());

  connect(ok, &QPushButton::clicked, this, &SerialPortDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &SerialPortDialog::reject);
  connect(refresh, &QPushButton::clicked, this, &SerialPortDialog::FillPorts);
  // Runs last and finds the box empty, so it falls back on choice_.port and selects the current
  // port.
  FillPorts();
}

void SerialPortDialog::FillPorts() {
  // Typing does not move currentIndex, so the index alone does not prove that an item is chosen.
  // Only if the text still equals the item's is its data taken; otherwise the typed text counts.
  // This must be read before clear() drops the items.
  const QString typed = port_->currentIndex() >= 0 && port_->currentText() == port_->itemText(port_->currentIndex())
                            ? port_->currentData().toString()
                            : port_->currentText().trimmed();
  port_->clear();
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    std::optional<quint16> vendor, product;
    if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
      vendor = info.vendorIdentifier();
      product = info.productIdentifier();
    }
    const QString name = PortNameOf(info);
    port_->addItem(PortItemText(name, info.description(), vendor, product), name);
  }
  // The port in use stays chosen, listed or not (a pty, a port unplugged).
  const QString keep = typed.isEmpty() ? choice_.port : typed;
  const int at = port_->findData(keep);
  if (at >= 0)
    port_->setCurrentIndex(at);
  else
    port_->setEditText(keep);
}

// On bad input it returns without calling QDialog::accept, so the dialog stays open with the
// message and choice_ is untouched.
void SerialPortDialog::accept() {
  const int at = port_->currentIndex();
  const QString port = at >= 0 && port_->currentText() == port_->itemText(at) ? port_->itemData(at).toString()
                                                                              : port_->currentText().trimmed();
  if (port.isEmpty()) {
    error_->setText(tr("请选择或输入串口"));
    return;
  }
  const auto baud = StrictInt(baud_->currentText(), 1, 100000000);
  if (!baud) {
    error_->setText(tr("波特率格式错误"));
    return;
  }
  choice_.port = port;
  choice_.format.baud = *baud;
  // The clamp turns an index of -1, nothing selected, into the first parity.
  choice_.format.parity = kParities[std::clamp(parity_->currentIndex(), 0, int(std::size(kParities)) - 1)];
  QDialog::accept();
}

}  // namespace korvato
