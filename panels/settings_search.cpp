// The search group of the settings page: instruments that answer the search
// broadcast, the fields of the one selected, and the write of its network
// parameters.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>

#include "base/numbers.h"
#include "comm/instrument_link.h"
#include "found_device_text.h"
#include "link/instrument_blocks.h"
#include "link/limits.h"
#include "link/registers.h"
#include "message_hook.h"
#include "network_params.h"
#include "settings_page.h"

namespace korvato {

namespace {

// Room for `widest` in the field, so that no value is cut at its edge when
// the captions beside it are long (English).
void FitText(QLineEdit* edit, const QString& widest) {
  const QFontMetrics metrics = edit->fontMetrics();
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
  const QMargins margins = edit->textMargins();
  const QSize text(metrics.horizontalAdvance(widest) + 4 + margins.left() + margins.right(), metrics.height());
  edit->setMinimumWidth(edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit).width());
}

// An address of the font's widest hex digit.
QString WidestMac(const QFontMetrics& metrics) {
  QChar widest = QLatin1Char('0');
  for (QChar c : QStringLiteral("0123456789ABCDEF"))
    if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest)) widest = c;
  return QStringList(6, QString(2, widest)).join(QLatin1Char('-'));
}

}  // namespace

QGroupBox* SettingsPage::BuildSearchGroup() {
  auto* group = new QGroupBox(tr("以太网和WiFi搜索"), this);
  auto* v = new QVBoxLayout(group);
  list_ = new QListWidget(group);
  list_->setObjectName(QStringLiteral("ListBox1"));
  list_->setAccessibleName(group->title());
  v->addWidget(list_, 1);
  result_ = new QLabel(tr("扫描结果"), group);
  result_->setObjectName(QStringLiteral("LabelResult"));
  v->addWidget(result_);

  auto* grid = new QGridLayout;
  cpuId_ = AddField(grid, 0, 0, tr("CPU ID："), "EditCpuID", true, 2);
  mac_ = AddField(grid, 1, 0, tr("MAC地址："), "EditMac", true);
  hardVer_ = AddField(grid, 2, 0, tr("硬件版本："), "EditHardVer", true);
  softVer_ = AddField(grid, 3, 0, tr("软件版本："), "EditSoftVer", true);
  scanPort_ = AddField(grid, 4, 0, tr("UDP扫描端口："), "EditScanPort", false);
  scanPort_->setText(QStringLiteral("30010"));
  localIp_ = AddField(grid, 1, 1, tr("本机IP地址："), "EditLocalIP", false);
  netMask_ = AddField(grid, 2, 1, tr("子网掩码："), "EditNetMask", false);
  gateway_ = AddField(grid, 3, 1, tr("网关地址："), "EditGateWay", false);
  jkxPort_ = AddField(grid, 4, 1, tr("本机端口号："), "EditJkxPort", false);
  sysIp_ = AddField(grid, 5, 1, tr("管理系统IP："), "EditSysIP", false);
  sysPort_ = AddField(grid, 6, 1, tr("管理系统端口："), "EditSysPort", false);
  FitText(mac_, WidestMac(mac_->fontMetrics()));
  for (QLineEdit* ip : {localIp_, netMask_, gateway_, sysIp_}) FitText(ip, QStringLiteral("255.255.255.255"));
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  v->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  auto* search = AddButton(tr("搜索设备"), "Button2", &SettingsPage::Button2Click);
  auto* clear = AddButton(tr("清屏"), "Button3", &SettingsPage::Button3Click);
  auto* write = AddButton(tr("修改IP参数"), "Button1", &SettingsPage::Button1Click);
  for (QPushButton* b : {search, clear, write}) buttons->addWidget(b);
  buttons->addStretch(1);
  v->addLayout(buttons);
  upgradeLocks_.insert(upgradeLocks_.end(), {search, write});

  connect(list_, &QListWidget::currentRowChanged, this, &SettingsPage::ListBox1Click);
  // The scan port is taken again at every send: a text that is no port
  // leaves the last good one in use.
  connect(scanPort_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (auto p = StrictInt(t, 0, 65535); p && tcp_) tcp_->SetScanPort(quint16(*p));
  });
  return group;
}

void SettingsPage::Button2Click() {
  if (autoReadOff_ && autoReadOff_()) AddLogLine(tr("已关闭自动刷新波形，开始扫描"));
  if (UsbSelected()) {
    AddLogLine(tr("通信接口选择以太网或WiFi再开始扫描"));
    return;
  }
  ClearFound();
  if (tcp_) tcp_->PostSearch();
  AddLogLine(tr("开始自动搜索KORVATO..."));
}

void SettingsPage::Button3Click() { ClearFound(); }

void SettingsPage::ClearFound() {
  found_.clear();
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (QLineEdit* e : {mac_, hardVer_, softVer_, cpuId_, localIp_, netMask_, gateway_, jkxPort_, sysIp_, sysPort_})
    e->clear();
  result_->setText(tr("扫描结果"));  // the count went with the list; the caption stays
}

void SettingsPage::ShowFoundDevice(int index, const FoundDevice& device) {
  // The link numbers the entries of one search from 0; a lower number is a
  // search this page did not start.
  if (index < 0 || index >= int(kMaxFoundDevices)) return;
  if (index < int(found_.size())) {
    found_.resize(size_t(index));
    const QSignalBlocker quiet(list_);
    while (list_->count() > index) delete list_->takeItem(list_->count() - 1);
  }
  found_.push_back(device);
  const QString line = FoundDeviceLine(device, Now().time());
  // A line wider than the list scrolls; its tool tip shows it whole.
  auto* item = new QListWidgetItem(line);
  item->setToolTip(line);
  list_->addItem(item);
  AddLogLine(line);
  const QString count = FoundCountText(int(found_.size()));
  result_->setText(count);
  AddLogLine(count);
  {
    const QSignalBlocker quiet(list_);
    list_->setCurrentRow(0);
  }
  ListBox1Click();
}

void SettingsPage::ListBox1Click() {
  const int row = list_->currentRow();
  if (row < 0 || row >= int(found_.size())) return;
  ShowEntry(found_[size_t(row)]);
}

void SettingsPage::ShowEntry(const FoundDevice& device) {
  const FoundDeviceFields f = FieldsOf(device);
  cpuId_->setText(f.cpuId);
  mac_->setText(f.mac);
  hardVer_->setText(f.hardVer);
  softVer_->setText(f.softVer);
  localIp_->setText(f.ip);
  // All later UDP traffic goes to the instrument chosen here.
  address_->setText(f.ip);
  netMask_->setText(f.mask);
  gateway_->setText(f.gateway);
  jkxPort_->setText(f.localPort);
  sysIp_->setText(f.sysIp);
  sysPort_->setText(f.sysPort);
  // Long texts show from their start.
  for (QLineEdit* e : {cpuId_, mac_, localIp_, netMask_, gateway_, sysIp_}) e->setCursorPosition(0);
}

void SettingsPage::Button1Click() {
  const int row = list_->currentRow();
  if (row < 0 || row >= int(found_.size())) {
    ShowMessage(this, tr("请选择一个终端"));
    return;
  }
  const NetworkCheck check = CheckNetworkTexts(
      {localIp_->text(), netMask_->text(), gateway_->text(), jkxPort_->text(), sysIp_->text(), sysPort_->text()});
  if (!check.setup) {
    ShowMessage(this, check.message);
    return;
  }
  // The instrument takes the new parameters at once: a wrong address makes
  // it unreachable, so the user says yes first.
  if (!AskConfirm(this, tr("将 %1 的网络参数改为 IP %2、掩码 %3、网关 %4？\n写入后重新搜索，在新地址上显示它。")
                            .arg(mac_->text(), localIp_->text(), netMask_->text(), gateway_->text())))
    return;
  if (tcp_) tcp_->Submit(NetworkRequest(found_[size_t(row)].mac, *check.setup), Lane::InOrder);
  result_->setText(QStringLiteral("---"));
  // Search again once the instrument has moved, so that it shows where it is
  // now.
  QTimer::singleShot(researchDelayMs_, this, [this] {
    AddLogLine(tr("按新的网络参数重新搜索"));
    Button2Click();
  });
}

}  // namespace korvato
