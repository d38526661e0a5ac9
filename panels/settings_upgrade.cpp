// The firmware group of the settings page: the image, the boot loader and
// reset commands, the upgrade job with its stages and progress, and the
// clock synchronisation.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/firmware_file.h"
#include "base/dialog_folder.h"
#include "comm/core_texts.h"
#include "comm/instrument_link.h"
#include "link/instrument_blocks.h"
#include "link/limits.h"
#include "link/registers.h"
#include "job_routes.h"
#include "message_hook.h"
#include "settings_page.h"

namespace korvato {
namespace {

// CRC-32 (IEEE, as zip and most loaders print it) of the opened file.
uint32_t Crc32(const QByteArray& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : data) {
    crc ^= uint8_t(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace

QGroupBox* SettingsPage::BuildUpgradeGroup() {
  auto* group = new QGroupBox(tr("固件升级"), this);
  auto* v = new QVBoxLayout(group);
  auto* grid = new QGridLayout;
  auto* open = AddButton(tr("1.打开文件"), "Button105", &SettingsPage::Button105Click);
  auto* boot = AddButton(tr("2.进入Boot"), "Button104", &SettingsPage::Button104Click);
  auto* start = AddButton(tr("3.开始下载"), "Button103", &SettingsPage::Button103Click);
  auto* stop = AddButton(tr("终止升级"), "ButtonStopUpgrade", &SettingsPage::ButtonStopUpgradeClick);
  auto* reset = AddButton(tr("复位CPU"), "Button106", &SettingsPage::Button106Click);
  auto* clock = AddButton(tr("同步时钟"), "ButtonSetClock", &SettingsPage::ButtonSetClockClick);
  grid->addWidget(open, 0, 0);
  grid->addWidget(boot, 0, 1);
  grid->addWidget(start, 0, 2);
  grid->addWidget(stop, 1, 0);
  grid->addWidget(reset, 1, 1);
  grid->addWidget(clock, 1, 2);
  v->addLayout(grid);
  autoUpgrade_ = new QCheckBox(tr("批量自动升级"), group);
  autoUpgrade_->setObjectName(QStringLiteral("CheckBoxAutoUpgrade"));
  autoUpgrade_->setAccessibleName(autoUpgrade_->text());
  upgradeLabel_ = new QLabel(group);
  upgradeLabel_->setObjectName(QStringLiteral("LabelUpgrade"));
  upgradeTime_ = new QLabel(group);
  upgradeTime_->setObjectName(QStringLiteral("LabelUPDTime"));
  v->addWidget(autoUpgrade_);
  v->addWidget(upgradeLabel_);
  v->addWidget(upgradeTime_);
  // The running upgrade owns the port and the instrument; the interface box
  // is part of that.
  upgradeLocks_.insert(upgradeLocks_.end(), {boot, start, reset, clock, static_cast<QWidget*>(comm_)});
  connect(autoUpgrade_, &QCheckBox::toggled, this, [this](bool on) {
    if (tcp_) tcp_->SetAutoUpgrade(on);
  });
  return group;
}

void SettingsPage::Button105Click() {
  const QString path =
      chooseFile_ ? chooseFile_(this) : QFileDialog::getOpenFileName(this, QString(), DialogFolder(QString()));
  if (!path.isEmpty()) LoadFirmwareFile(path);
}

bool SettingsPage::LoadFirmwareFile(const QString& path) {
  FirmwareFile file = korvato::LoadFirmwareFile(QFile::encodeName(path).toStdString(), kMaxUpgradeImage);
  const QString name = QFileInfo(path).fileName();
  switch (file.status) {
    case FirmwareFile::Status::Ok:
    case FirmwareFile::Status::Empty:  // "请打开文件！" at the start
      break;
    case FirmwareFile::Status::ReadFailed:
      AddLogLine(tr("文件打开失败") + QLatin1Char(' ') + path);
      return false;
    case FirmwareFile::Status::TooLarge:
      ShowMessage(this, tr("文件过大：%1（最大 %2 字节）").arg(name).arg(kMaxUpgradeImage));
      break;
    case FirmwareFile::Status::NotAnImage:
      ShowMessage(this, tr("%1 是文本文件，不是固件映像：请选择二进制、Intel HEX 或 S-record 文件").arg(name));
      break;
    case FirmwareFile::Status::Broken:
      ShowMessage(this, tr("固件文件 %1 有误：%2").arg(name, QString::fromStdString(file.error)));
      break;
  }
  // A file refused leaves no image behind: the next start must not send the
  // one before.
  image_.clear();
  imagePath_.clear();
  if (file.status != FirmwareFile::Status::Ok && file.status != FirmwareFile::Status::Empty) return false;
  image_ = QByteArray::fromStdString(file.bytes);
  imagePath_ = path;
  if (file.format)
    AddLogLine(tr("%1 文件已转换为二进制映像：%2 字节，起始地址 0x%3")
                   .arg(QString::fromLatin1(FormatName(*file.format)))
                   .arg(image_.size())
                   .arg(QStringLiteral("%1").arg(file.baseAddress, 8, 16, QLatin1Char('0')).toUpper()));
  // What was opened, so that the user can tell it is the right file.
  AddLogLine(tr("固件文件 %1，%2 字节，CRC32 0x%3")
                 .arg(QFileInfo(path).fileName())
                 .arg(image_.size())
                 .arg(QStringLiteral("%1").arg(Crc32(image_), 8, 16, QLatin1Char('0')).toUpper()));
  return true;
}

void SettingsPage::Button104Click() {
  if (!UsbSelected()) {
    AddLogLine(tr("升级固件，需要选择USB通信接口"));
    return;
  }
  if (!tcp_) return;
  tcp_->Submit(Request::Write(SYS_CMD, kSysCmdEnterBoot), Lane::Mailbox);
  SetInBoot(true);
}

void SettingsPage::Button106Click() {
  if (!tcp_) return;
  tcp_->Submit(Request::Write(SYS_CMD, kSysCmdReset), Lane::Mailbox);
  SetInBoot(false);
}

void SettingsPage::SetInBoot(bool inBoot) {
  if (inBoot == inBoot_) return;
  inBoot_ = inBoot;
  if (!inBoot) {
    AddLogLine(tr("仪器已复位，恢复读取仪器"));
    return;
  }
  const bool wasReading = autoReadOff_ && autoReadOff_();
  AddLogLine(wasReading ? tr("仪器在Boot中：已关闭自动刷新波形，按“复位CPU”前不再读取仪器")
                        : tr("仪器在Boot中：按“复位CPU”前不再读取仪器"));
}

void SettingsPage::Button103Click() {
  if (!tcp_) return;
  if (!UsbSelected()) {
    AddLogLine(tr("升级固件，需要选择USB通信接口"));
    return;
  }
  if (!tcp_->serialOpen()) {
    upgradeLabel_->setText(tr("请打开串口"));
    return;
  }
  // Without an image the worker is not started at all, so it stays free
  // for every other request.
  if (image_.isEmpty()) {
    upgradeLabel_->setText(tr("请打开文件！"));
    return;
  }
  SetUpgradeRunning(true);
  tcp_->StartUpgrade(image_, imagePath_, InstrumentLink::Guarded(this, [this](const Completion& c) {
                       SetUpgradeRunning(false);
                       // A committed upgrade restarts the instrument into its firmware.
                       if (c.ok()) SetInBoot(false);
                     }));
}

void SettingsPage::ButtonStopUpgradeClick() {
  // With nothing running there is nothing to stop, and nothing to say.
  if (!upgradeRunning_) return;
  if (tcp_) tcp_->StopUpgrade();
  AddLogLine(CoreTexts::UpgradeStopped());
  AddLogLine(tr("仪器仍在Boot中：再按“3.开始下载”重新升级，或按“复位CPU”（或重新上电）回到正常运行"));
  inBoot_ = false;  // said once more, with the reading stopped
  SetInBoot(true);
}

void SettingsPage::SetUpgradeRunning(bool running) {
  upgradeRunning_ = running;
  for (QWidget* w : upgradeLocks_) w->setEnabled(!running);
}

void SettingsPage::ShowJobEvent(const LinkEvent& event) {
  for (const JobLine& line : RouteJobEvent(event, false)) {
    if (line.box == JobBox::UpgradeLabel) upgradeLabel_->setText(line.text);
    if (line.box == JobBox::UpgradeTime) upgradeTime_->setText(line.text);
    if (line.box == JobBox::UpgradeLog) AddLogLine(line.text);
  }
}

void SettingsPage::ButtonSetClockClick() {
  const QDateTime now = Now();
  const QDate d = now.date();
  const QTime t = now.time();
  emit luaOutputLine(tr("同步时钟"));
  if (!tcp_) return;
  // Success is the instrument's acknowledgement of this very write.
  const Request clock = ClockRequest({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
  tcp_->Submit(clock, Lane::Mailbox, InstrumentLink::Guarded(this, [this](const Completion& c) {
                 if (c.ok())
                   emit luaOutputLine(tr("写寄存器成功"));
                 else if (c.outcome == Outcome::Exception)
                   emit luaOutputLine(CoreTexts::Exception(c.function));
               }));
}

}  // namespace korvato
