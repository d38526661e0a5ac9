#include "settings_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/app_settings.h"
#include "base/numbers.h"
#include "comm/core_texts.h"
#include "comm/instrument_link.h"
#include "comm/serial_permission.h"
#include "found_device_text.h"
#include "link/instrument_blocks.h"
#include "link/registers.h"

namespace korvato {

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PageSettings"));
  auto* columns = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;

  auto* link = new QGroupBox(tr("通信接口设置"), this);
  auto* form = new QFormLayout(link);
  comm_ = new QComboBox(link);
  comm_->setObjectName(QStringLiteral("ComboBoxCommPort"));
  comm_->addItems({tr("0-以太网"), tr("1-WiFi"), tr("2-USB")});
  comm_->setCurrentIndex(2);
  address_ = new QLineEdit(QStringLiteral("192.168.1.211"), link);
  address_->setObjectName(QStringLiteral("EditIPAddr"));
  form->addRow(tr("通信接口："), comm_);
  form->addRow(tr("KORVATO IP地址："), address_);
  left->addWidget(link);

  auto* search = new QGroupBox(tr("以太网和WiFi搜索"), this);
  auto* sform = new QFormLayout(search);
  scanPort_ = new QLineEdit(QStringLiteral("30010"), search);
  scanPort_->setObjectName(QStringLiteral("EditScanPort"));
  result_ = new QLabel(tr("扫描结果"), search);
  result_->setObjectName(QStringLiteral("LabelResult"));
  sform->addRow(tr("UDP扫描端口："), scanPort_);
  sform->addRow(result_);
  left->addWidget(search);

  auto* serial = new QGroupBox(tr("设置串口"), this);
  auto* sv = new QVBoxLayout(serial);
  auto* sh = new QHBoxLayout;
  auto* open = new QPushButton(tr("打开串口"), serial);
  open->setObjectName(QStringLiteral("Button101"));
  auto* close = new QPushButton(tr("关闭串口"), serial);
  close->setObjectName(QStringLiteral("Button102"));
  sh->addWidget(open);
  sh->addWidget(close);
  sv->addLayout(sh);
  portLabel_ = new QLabel(serial);
  portLabel_->setObjectName(QStringLiteral("LabelPort"));
  sv->addWidget(portLabel_);
  left->addWidget(serial);

  auto* upgrade = new QGroupBox(tr("固件升级"), this);
  auto* uv = new QVBoxLayout(upgrade);
  auto* autoUpgrade = new QCheckBox(tr("批量自动升级"), upgrade);
  autoUpgrade->setObjectName(QStringLiteral("CheckBoxAutoUpgrade"));
  upgradeLabel_ = new QLabel(upgrade);
  upgradeLabel_->setObjectName(QStringLiteral("LabelUpgrade"));
  upgradeTime_ = new QLabel(upgrade);
  upgradeTime_->setObjectName(QStringLiteral("LabelUPDTime"));
  uv->addWidget(autoUpgrade);
  uv->addWidget(upgradeLabel_);
  uv->addWidget(upgradeTime_);
  left->addWidget(upgrade);
  left->addStretch(1);
  columns->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  auto* clear = new QPushButton(tr("清屏"), this);
  clear->setObjectName(QStringLiteral("ButtonClearMemo1"));
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setReadOnly(true);
  right->addWidget(clear, 0, Qt::AlignLeft);
  right->addWidget(memo_, 1);
  columns->addLayout(right, 1);

  connect(clear, &QPushButton::clicked, memo_, &QPlainTextEdit::clear);
  connect(open, &QPushButton::clicked, this, &SettingsPage::Button101Click);
  connect(close, &QPushButton::clicked, this, &SettingsPage::Button102Click);
  connect(comm_, &QComboBox::currentIndexChanged, this, &SettingsPage::ComboBoxCommPortChange);
  connect(address_, &QLineEdit::textChanged, this, [this](const QString& a) {
    if (tcp_) tcp_->SetInstrumentAddress(a.trimmed());
  });
  // The scan port is taken again at every send: a text that is no port
  // leaves the last good one in use.
  connect(scanPort_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (auto p = StrictInt(t, 0, 65535); p && tcp_) tcp_->SetScanPort(quint16(*p));
  });
  connect(autoUpgrade, &QCheckBox::toggled, this, [this](bool on) {
    if (tcp_) tcp_->SetAutoUpgrade(on);
  });
  UpdatePortLabel(false);
}

void SettingsPage::SetLink(InstrumentLink* tcp) {
  tcp_ = tcp;
  ComboBoxCommPortChange();
  tcp_->SetInstrumentAddress(address_->text().trimmed());
  if (auto p = StrictInt(scanPort_->text(), 0, 65535)) tcp_->SetScanPort(quint16(*p));
  connect(tcp_, &InstrumentLink::serialStateChanged, this, &SettingsPage::UpdatePortLabel);
  connect(tcp_, &InstrumentLink::deviceFound, this, &SettingsPage::ShowFoundDevice);
  connect(tcp_, &InstrumentLink::jobStage, this, &SettingsPage::ShowJobStage);
  connect(tcp_, &InstrumentLink::jobProgress, this, &SettingsPage::ShowJobProgress);
  connect(tcp_, &InstrumentLink::linkFault, this, &SettingsPage::ShowLinkFault);
  connect(tcp_, &InstrumentLink::serialStateChanged, this, &SettingsPage::NoteSerialState);
}

void SettingsPage::ButtonSetClockClick() {
  if (!tcp_) return;
  const QDateTime now = now_();
  const QDate d = now.date();
  const QTime t = now.time();
  const auto block = ClockBlock({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
  emit luaOutputLine(tr("同步时钟"));
  tcp_->PostWriteBlock(RTC_SET, block, InstrumentLink::Guarded(this, [this](const Completion& c) {
                         if (c.ok()) emit luaOutputLine(tr("写寄存器成功"));
                       }));
}

void SettingsPage::SetSerialPortName(const QString& name) {
  portName_ = name;
  UpdatePortLabel(portOpen_);
}

void SettingsPage::ShowFoundDevice(int index, const FoundDevice& device) {
  memo_->appendPlainText(FoundDeviceLine(device, QTime::currentTime()));
  const QString count = FoundCountText(index + 1);
  result_->setText(count);
  memo_->appendPlainText(count);
}

void SettingsPage::ShowJobStage(const JobStage& stage) {
  if (stage.kind != JobKind::Upgrade) return;
  for (const ShownText& t : CoreTexts::Show(stage)) {
    if (t.status) upgradeLabel_->setText(t.text);
    if (t.log) memo_->appendPlainText(t.text);
  }
}

void SettingsPage::ShowJobProgress(const JobProgress& p) {
  if (p.kind != JobKind::Upgrade) return;
  upgradeLabel_->setText(CoreTexts::UpgradeProgress(p));
  upgradeTime_->setText(CoreTexts::UpgradeTime(p));
}

void SettingsPage::ShowLinkFault(LinkFault fault) { memo_->appendPlainText(CoreTexts::Fault(fault)); }

void SettingsPage::LoadSettings(const AppSettings& s) {
  address_->setText(QString::fromStdString(s.main.IPAddr));
  comm_->setCurrentIndex(s.main.CommInterface);
  SetSerialPortName(s.SerialPort());
}

void SettingsPage::SaveSettings(AppSettings& s) const {
  s.main.CommInterface = comm_->currentIndex();
  s.main.IPAddr = address_->text().toStdString();
}

int SettingsPage::interfaceIndex() const { return comm_->currentIndex(); }

void SettingsPage::AddLogLine(const QString& text) { memo_->appendPlainText(text); }

void SettingsPage::ComboBoxCommPortChange() {
  if (tcp_) tcp_->SetInterface(Interface(std::clamp(comm_->currentIndex(), 0, 2)));
}

void SettingsPage::Button101Click() {
  deniedPortLogged_.clear();  // a click asks again, unlike the watchdog's retries
  if (tcp_) tcp_->OpenSerial(portName_);
}

void SettingsPage::Button102Click() {
  if (tcp_) tcp_->CloseSerial();
}

void SettingsPage::UpdatePortLabel(bool open) {
  portOpen_ = open;
  portLabel_->setText((open ? tr("当前串口已打开:") : tr("当前串口已关闭:")) + portName_ + tr(" 波特率: ") +
                      QString::number(2000000) + tr("   奇偶校验: ") + tr("无校验"));
}

void SettingsPage::NoteSerialState(bool open) {
  if (open) {
    deniedPortLogged_.clear();
  } else if (deniedPortLogged_ != portName_ && SerialPortDenied(portName_)) {
    deniedPortLogged_ = portName_;
    memo_->appendPlainText(tr("无法打开串口%1：没有访问权限。在 Linux 上用户须属于 dialout 组，请执行 %2 后重新登录。")
                               .arg(portName_, QLatin1String(kDialoutCommand)));
  }
}

}  // namespace korvato
