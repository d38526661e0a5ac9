/*
 * Lays out the settings page and keeps the instrument link in step with it. The page works without
 * a link: until SetLink is called, tcp_ is null and edits stay in the widgets and members. SetLink
 * then hands over the present values, and later edits pass through the change handlers. In the
 * other direction the link's signals update the port label and the log. LoadSettings and
 * SaveSettings move values between the page and AppSettings.
 */
#include "settings_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/app_settings.h"
#include "base/numbers.h"
#include "caption_name.h"
#include "comm/core_texts.h"
#include "comm/instrument_link.h"
#include "serial_port_text.h"

namespace korvato {

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PageSettings"));
  auto* columns = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  left->addWidget(BuildLinkGroup());
  left->addWidget(BuildSearchGroup(), 1);
  columns->addLayout(left, 6);

  auto* middle = new QVBoxLayout;
  middle->addWidget(BuildSerialGroup());
  middle->addWidget(BuildUpgradeGroup());
  middle->addStretch(1);
  columns->addLayout(middle, 3);

  auto* right = new QVBoxLayout;
  auto* clear = new QPushButton(tr("清屏"), this);
  clear->setObjectName(QStringLiteral("ButtonClearMemo1"));
  clear->setAccessibleName(clear->text());
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setAccessibleName(tr("日志"));
  memo_->setReadOnly(true);
  right->addWidget(clear, 0, Qt::AlignLeft);
  right->addWidget(memo_, 1);
  columns->addLayout(right, 4);
  connect(clear, &QPushButton::clicked, memo_, &QPlainTextEdit::clear);
  UpdatePortLabel(false);
}

QGroupBox* SettingsPage::BuildLinkGroup() {
  auto* group = new QGroupBox(tr("通信接口设置"), this);
  auto* form = new QFormLayout(group);
  comm_ = new QComboBox(group);
  comm_->setObjectName(QStringLiteral("ComboBoxCommPort"));
  comm_->addItems({tr("0-以太网"), tr("1-WiFi"), tr("2-USB")});
  // Set before the signal is connected, so the default causes no call; SetLink passes it on later.
  comm_->setCurrentIndex(2);
  address_ = new QLineEdit(QStringLiteral("192.168.1.211"), group);
  address_->setObjectName(QStringLiteral("EditIPAddr"));
  for (const auto& [caption, field] :
       {std::pair<QString, QWidget*>{tr("通信接口："), comm_}, {tr("KORVATO IP地址："), address_}}) {
    auto* label = new QLabel(caption, group);
    label->setBuddy(field);
    field->setAccessibleName(CaptionName(caption));
    form->addRow(label, field);
  }
  connect(comm_, &QComboBox::currentIndexChanged, this, &SettingsPage::ComboBoxCommPortChange);
  // Runs on every keystroke, so the link also receives half-typed addresses.
  connect(address_, &QLineEdit::textChanged, this, [this](const QString& a) {
    if (tcp_) tcp_->SetInstrumentAddress(a.trimmed());
  });
  return group;
}

// Each logical column is two grid columns, caption and field, and a wider field swallows the
// caption cells it crosses. With col = 1 and span = 2 the caption is in grid column 2 and the
// field covers 3 to 5, the end of logical column 2.
QLineEdit* SettingsPage::AddField(QGridLayout* grid, int row, int col, const QString& caption, const char* name,
                                  bool readOnly, int span) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(readOnly);
  edit->setAccessibleName(CaptionName(caption));
  auto* label = new QLabel(caption, this);
  label->setBuddy(edit);
  grid->addWidget(label, row, 2 * col);
  grid->addWidget(edit, row, 2 * col + 1, 1, 2 * span - 1);
  return edit;
}

// The button is only created and connected; the caller has to put it into a layout.
QPushButton* SettingsPage::AddButton(const QString& text, const char* name, void (SettingsPage::*handler)()) {
  auto* b = new QPushButton(text, this);
  b->setObjectName(QString::fromLatin1(name));
  b->setAccessibleName(text);
  connect(b, &QPushButton::clicked, this, handler);
  return b;
}

// The link must not be null. tcp_ is assigned first because ComboBoxCommPortChange does nothing
// without it.
void SettingsPage::SetLink(InstrumentLink* tcp) {
  tcp_ = tcp;
  ComboBoxCommPortChange();
  tcp_->SetInstrumentAddress(address_->text().trimmed());
  tcp_->SetBroadcastAddress(broadcast_);
  tcp_->SetSerialFormat(format_);
  // A scan port that is not a number from 0 to 65535 is not passed on, and the link keeps the one
  // it has. The range makes the cast to quint16 lossless.
  if (auto p = StrictInt(scanPort_->text(), 0, 65535)) tcp_->SetScanPort(quint16(*p));
  tcp_->SetAutoUpgrade(autoUpgrade_->isChecked());
  // The signals are connected after the values are handed over, so what the link emits during
  // those calls does not reach the page.
  connect(tcp_, &InstrumentLink::serialStateChanged, this, &SettingsPage::UpdatePortLabel);
  connect(tcp_, &InstrumentLink::serialFailed, this, &SettingsPage::ShowSerialFailure);
  Subscribe<DeviceFound>(tcp_, this, [this](const DeviceFound& f) { ShowFoundDevice(f.index, f.device); });
  connect(tcp_, &InstrumentLink::linkEvent, this, &SettingsPage::ShowJobEvent);
  connect(tcp_, &InstrumentLink::linkFault, this, &SettingsPage::ShowLinkFault);
  // A second slot on serialStateChanged. Qt calls slots in the order of connection, so
  // UpdatePortLabel has run before this one.
  connect(tcp_, &InstrumentLink::serialStateChanged, this, &SettingsPage::NoteSerialState);
}

void SettingsPage::ShowLinkFault(LinkFault fault) { memo_->appendPlainText(CoreTexts::Fault(fault)); }

// May be called before or after SetLink. The address and interface reach the link through their
// widgets' change signals; the broadcast address has no such handler here and is passed on by
// hand.
void SettingsPage::LoadSettings(const AppSettings& s) {
  address_->setText(QString::fromStdString(s.main.IPAddr));
  comm_->setCurrentIndex(s.main.CommInterface);
  broadcast_ = s.broadcastAddr;
  if (tcp_) tcp_->SetBroadcastAddress(broadcast_);
  savedPortName_ = s.serialPortName;
  portNo_ = s.main.SerialPortNo;
  SetSerialPortName(s.SerialPort());
}

// Writes these four fields and leaves the rest of s as it was. The port comes from savedPortName_
// and portNo_, not from a widget.
void SettingsPage::SaveSettings(AppSettings& s) const {
  s.main.CommInterface = comm_->currentIndex();
  s.main.IPAddr = address_->text().toStdString();
  s.serialPortName = savedPortName_;
  s.main.SerialPortNo = portNo_;
}

int SettingsPage::interfaceIndex() const { return comm_->currentIndex(); }

// Relies on the combo box listing the interfaces in the order of the Interface values, as does the
// cast in ComboBoxCommPortChange.
bool SettingsPage::UsbSelected() const { return comm_->currentIndex() == int(Interface::Usb); }

// now_, when set, replaces the system clock.
QDateTime SettingsPage::Now() const { return now_ ? now_() : QDateTime::currentDateTime(); }

void SettingsPage::AddLogLine(const QString& text) { memo_->appendPlainText(text); }

void SettingsPage::ComboBoxCommPortChange() {
  // An index of -1, nothing selected, is clamped to 0, the Ethernet entry, so the cast starts from
  // a listed index.
  if (tcp_) tcp_->SetInterface(Interface(std::clamp(comm_->currentIndex(), 0, 2)));
}

}  // namespace korvato
