// The programmer window's choice of the target: the three lists from
// device.csv and the defaults the chosen device's Lua file gives.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "data_rows.h"
#include "panels/data_label.h"
#include "prog_transfer_panel.h"
#include "lua/desktop_lua.h"
#include "programmer/device_defaults.h"
#include "tformprog.h"

namespace korvato {
namespace {

void Fill(QComboBox* box, const QStringList& items, int selected) {
  const QSignalBlocker quiet(box);
  box->clear();
  box->addItems(items);
  box->setCurrentIndex(selected);
}

QStringList Items(const std::vector<std::string>& values) {
  QStringList items;
  for (const std::string& v : values) items << QString::fromStdString(v);
  return items;
}

QStringList Items(const std::vector<DeviceEntry>& entries) {
  QStringList items;
  for (const DeviceEntry& e : entries) items << QString::fromStdString(e.device);
  return items;
}

// An index the device file gives for a box: one outside the box's items
// would leave it without a selection, so the box's default stands instead.
void Select(QComboBox* box, int64_t index, int fallback) {
  box->setCurrentIndex(index >= 0 && index < box->count() ? int(index) : fallback);
}

}  // namespace

void TFormProg::BuildLists(int64_t manufacturer, int64_t serial, int64_t device) {
  const QString path = QDir(configDir_).filePath(QStringLiteral("device.csv"));
  if (!QFileInfo::exists(path)) AppendLog(path + tr("  文件打开失败"));
  // The saved choice is only listed at creation; its file runs once the windows are up.
  db_ = DeviceDatabase::Load(path.toStdString());
  lists_ = BuildDeviceLists(db_, manufacturer, serial, device);
  Fill(manufacturer_, Items(lists_.manufacturers), lists_.manufacturer);
  Fill(serial_, Items(lists_.series), lists_.serial);
  Fill(device_, Items(lists_.devices), lists_.device);
  LoadDeviceDefaults();
}

void TFormProg::LabelManufacturerClick() {
  BuildLists(manufacturer_->currentIndex(), serial_->currentIndex(), device_->currentIndex());
  // A failure line of an earlier read must not look like the current state.
  const QString path = QDir(configDir_).filePath(QStringLiteral("device.csv"));
  if (QFileInfo::exists(path)) AppendLog(tr("已重新读取 %1：%2 行").arg(path).arg(db_.Rows().size()));
}

void TFormProg::ComboBoxManufacturerChange(int index) {
  lists_ = BuildDeviceLists(db_, index, 0, 0);
  Fill(serial_, Items(lists_.series), lists_.serial);
  Fill(device_, Items(lists_.devices), lists_.device);
  LoadDeviceDefaults();
}

void TFormProg::ComboBoxSerialChange(int index) {
  lists_ = BuildDeviceLists(db_, manufacturer_->currentIndex(), index, 0);
  Fill(device_, Items(lists_.devices), lists_.device);
  LoadDeviceDefaults();
}

void TFormProg::ComboBoxDeviceChange(int index) {
  lists_ = BuildDeviceLists(db_, manufacturer_->currentIndex(), serial_->currentIndex(), index);
  LoadDeviceDefaults();
}

bool TFormProg::LoadDeviceDefaults() {
  const DeviceRow* row = lists_.Row(db_);
  luaFileName_->setDataText(row ? QString::fromStdString(row->luaFile) : QString());
  if (row && !keepOutputName_) outputName_->setText(QString::fromStdString(DefaultOutputFileName(row->device)));
  if (deferLoad_) return true;
  if (!row || !lua_) {
    ApplyDefaults(DeviceDefaults{});
    return true;
  }
  const DeviceFile file = ConfinedDeviceLuaPath(configDir_.toStdString(), *row);
  if (!file.error.empty()) {
    lua_->Output().AddLine(file.error);
    ApplyDefaults(DeviceDefaults{});
    return true;
  }
  // Nothing while the state is still busy with a chunk: the controls keep
  // what they show.
  const auto d = korvato::LoadDeviceDefaults(*lua_, file.path);
  if (d) ApplyDefaults(*d);
  return !d || !d->stopped;
}

void TFormProg::ApplyDefaults(const DeviceDefaults& d) {
  const std::pair<const std::optional<std::string>*, QLineEdit*> texts[] = {
      {&d.obAddress, obAddr_}, {&d.obSecureOff, secureOff_}, {&d.obSecureOn, secureOn_}};
  for (const auto& [value, box] : texts)
    if (*value) box->setText(QString::fromStdString(**value));
  if (d.flashAddress) {
    const QString address = QString::fromStdString(*d.flashAddress);
    for (int i = 0; i < kDataRows; ++i) rows_->SetAddress(i, address);
    transfer_->SetReadAddress(address);
  }
  deviceType_->setDataText(QString::fromStdString(d.chipType));
  pcNote_->setDataText(QString::fromStdString(d.notePc));

  removeProtect_->setChecked(d.autoRemoveProtect);
  Select(verifyMode_, d.verifyMode, 1);
  rdpPowerOff_->setChecked(d.removeRdpPowerOff);
  const int64_t times[] = {d.powerOffTime1, d.powerOffTime2, d.powerOffTime3};
  for (int i = 0; i < 3; ++i) powerOffTime_[std::size_t(i)]->setText(QString::number(times[i]));
  delay0_->setText(QString::number(d.swdClockDelay0));
  delay1_->setText(QString::number(d.swdClockDelay1));
  swdResetDelay_->setText(QString::number(d.swdResetDelay));
  Select(resetMode_, d.resetMode, 0);
  rows_->SetEraseChip(0, d.eraseChipMode);
  rows_->SetAlgorithms(d.algorithms);
  algorithmFiles_ = d.algorithmFiles;
}

}  // namespace korvato
