// The serial group of the settings page: the port of the USB link, its
// dialog, the open and close buttons and the status line.
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "comm/instrument_link.h"
#include "comm/serial_permission.h"
#include "field_line.h"
#include "message_hook.h"
#include "serial_port_dialog.h"
#include "serial_port_text.h"
#include "settings_page.h"

namespace korvato {

QGroupBox* SettingsPage::BuildSerialGroup() {
  auto* group = new QGroupBox(tr("设置串口"), this);
  auto* v = new QVBoxLayout(group);
  auto* h = new QHBoxLayout;
  auto* setup = AddButton(tr("设置串口"), "Button92", &SettingsPage::Button92Click);
  auto* open = AddButton(tr("打开串口"), "Button101", &SettingsPage::Button101Click);
  auto* close = AddButton(tr("关闭串口"), "Button102", &SettingsPage::Button102Click);
  for (QPushButton* b : {setup, open, close}) h->addWidget(b);
  v->addLayout(h);
  portLabel_ = new FieldLine(group);
  portLabel_->setObjectName(QStringLiteral("LabelPort"));
  v->addWidget(portLabel_);
  upgradeLocks_.insert(upgradeLocks_.end(), {setup, open, close});
  return group;
}

void SettingsPage::SetSerialPortName(const QString& name) {
  portName_ = name;
  UpdatePortLabel(portOpen_);
}

void SettingsPage::Button92Click() {
  SerialPortDialog dialog({portName_, format_}, this);
  if (dialog.exec() == QDialog::Accepted) ApplySerialChoice(dialog.choice());
}

void SettingsPage::ApplySerialChoice(const SerialChoice& choice) {
  savedPortName_ = choice.port;
  if (const auto n = SerialPortNumberOf(choice.port)) portNo_ = *n;
  const bool reopen = portOpen_ && (choice.port != portName_ || !(choice.format == format_));
  format_ = choice.format;
  portName_ = choice.port;
  if (tcp_) tcp_->SetSerialFormat(format_);
  if (reopen && tcp_) {
    // The open port takes the new settings at once (an open closes first).
    portAsked_ = true;
    tcp_->OpenSerial(portName_);
  } else {
    UpdatePortLabel(portOpen_);
  }
}

void SettingsPage::Button101Click() {
  if (!tcp_) return;
  deniedPortLogged_.clear();  // a click asks again, unlike the watchdog's retries
  portAsked_ = true;
  tcp_->OpenSerial(portName_);
}

void SettingsPage::Button102Click() {
  if (!tcp_) return;
  if (!tcp_->serialOpen()) {
    // Nothing to close: the link says nothing, the line is still redrawn.
    UpdatePortLabel(false);
    return;
  }
  portAsked_ = true;
  tcp_->CloseSerial();
}

void SettingsPage::ShowSerialFailure(const SerialFailure& failure) {
  // The watchdog reopens the port every second while the cable is out:
  // only what the user asked for gets a message box.
  if (!portAsked_) return;
  ShowMessage(this, SerialFailureMessage(failure));
}

void SettingsPage::UpdatePortLabel(bool open) {
  portOpen_ = open;
  portAsked_ = false;
  portLabel_->SetFields(SerialStatusFields(open, portName_, format_));
}

void SettingsPage::NoteSerialState(bool open) {
  if (open) {
    deniedPortLogged_.clear();
  } else if (deniedPortLogged_ != portName_ && SerialPortDenied(portName_)) {
    deniedPortLogged_ = portName_;
    AddLogLine(tr("无法打开串口%1：没有访问权限。在 Linux 上用户须属于 dialout 组，请执行 %2 后重新登录。")
                   .arg(portName_, QLatin1String(kDialoutCommand)));
  }
}

}  // namespace korvato
