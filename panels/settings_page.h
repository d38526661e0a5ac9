#pragma once
// "系统设置": how the application reaches the instrument (interface box,
// instrument address), the search for instruments on the network and their
// network parameters, the serial port of the USB link, the clock
// synchronisation and the firmware upgrade, with the log box Memo1.
// One class; its groups are built and handled in files of their own:
// settings_search.cpp, settings_serial.cpp, settings_upgrade.cpp.
#include <QByteArray>
#include <QDateTime>
#include <QWidget>
#include <functional>
#include <vector>

#include "comm/serial_format.h"
#include "link/events.h"
#include "link/instrument_state.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace korvato {

class FieldLine;
class InstrumentLink;
struct AppSettings;
struct SerialChoice;

class SettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsPage(QWidget* parent = nullptr);
  // Pushes the interface, addresses, scan port and serial format to the link.
  void SetLink(InstrumentLink* tcp);
  void LoadSettings(const AppSettings& s);
  void SaveSettings(AppSettings& s) const;
  // The port the serial buttons open (a name or a device path); the status
  // line names it whichever interface is chosen.
  void SetSerialPortName(const QString& name);
  QString serialPortName() const { return portName_; }
  SerialFormat serialFormat() const { return format_; }
  int interfaceIndex() const;
  void AddLogLine(const QString& text);

  // The computer's clock, for the time of day of found entries and the
  // clock synchronisation (tests fix it).
  void SetClock(std::function<QDateTime()> now) { now_ = std::move(now); }
  // Switches the oscilloscope's automatic waveform reading off; true when
  // it was on. The search calls it first.
  void SetAutoReadSwitch(std::function<bool()> switchOff) { autoReadOff_ = std::move(switchOff); }
  // The open dialog of "1.打开文件" (tests name a file instead).
  using FileChooser = std::function<QString(QWidget* parent)>;
  void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

  // The firmware image "1.打开文件" loaded (empty: none).
  const QByteArray& firmwareImage() const { return image_; }
  bool LoadFirmwareFile(const QString& path);
  // The port, rate and parity chosen in the dialog, saved and applied.
  void ApplySerialChoice(const SerialChoice& choice);
  bool upgradeRunning() const { return upgradeRunning_; }
  // The instrument was sent into its boot loader ("2.进入Boot") or left
  // there by a stopped upgrade: it answers nothing but an upgrade, so it is
  // not polled until "复位CPU" or an upgrade that ends well.
  bool instrumentInBoot() const { return inBoot_; }
  // How long after "修改IP参数" the search runs again (tests shorten it).
  void SetResearchDelay(int ms) { researchDelayMs_ = ms; }

 signals:
  // Lines for the Lua page's output box (the clock synchronisation's).
  void luaOutputLine(const QString& text);

 public slots:
  void ComboBoxCommPortChange();
  // Search group.
  void Button2Click();  // "搜索设备"
  void Button3Click();  // "清屏"
  void ListBox1Click();
  void Button1Click();  // "修改IP参数"
  // Serial group.
  void Button92Click();   // "设置串口"
  void Button101Click();  // "打开串口"
  void Button102Click();  // "关闭串口"
  void UpdatePortLabel(bool open);
  // Firmware group; "同步时钟" here and on the Lua page.
  void Button105Click();  // "1.打开文件"
  void Button104Click();  // "2.进入Boot"
  void Button103Click();  // "3.开始下载"
  void ButtonStopUpgradeClick();
  void Button106Click();  // "复位CPU"
  void ButtonSetClockClick();
  // The link's events this page shows: found instruments, the upgrade's
  // stages and progress, serial failures, the link's own faults.
  void ShowFoundDevice(int index, const korvato::FoundDevice& device);
  // The upgrade's lines for its labels and the log box.
  void ShowJobEvent(const korvato::LinkEvent& event);
  void ShowSerialFailure(const korvato::SerialFailure& failure);
  void ShowLinkFault(korvato::LinkFault fault);

 private:
  QGroupBox* BuildLinkGroup();
  QGroupBox* BuildSearchGroup();
  QGroupBox* BuildSerialGroup();
  QGroupBox* BuildUpgradeGroup();
  // A captioned line edit in `grid` at (row, column pair `col`), over
  // `span` column pairs.
  QLineEdit* AddField(QGridLayout* grid, int row, int col, const QString& caption, const char* name, bool readOnly,
                      int span = 1);
  QPushButton* AddButton(const QString& text, const char* name, void (SettingsPage::*handler)());
  void ClearFound();
  void ShowEntry(const FoundDevice& device);
  void SetUpgradeRunning(bool running);
  // The scope's automatic reading goes off with it, said in the log.
  void SetInBoot(bool inBoot);
  // A port this user may not open gets the permission hint in Memo1, once a
  // port rather than at every retry of the watchdog.
  void NoteSerialState(bool open);
  bool UsbSelected() const;
  QDateTime Now() const;

  InstrumentLink* tcp_ = nullptr;
  std::function<QDateTime()> now_;
  std::function<bool()> autoReadOff_;
  FileChooser chooseFile_;

  // Interface group.
  QComboBox* comm_ = nullptr;
  QLineEdit* address_ = nullptr;
  QString broadcast_;
  // Search group.
  QListWidget* list_ = nullptr;
  QLabel* result_ = nullptr;
  QLineEdit* mac_ = nullptr;
  QLineEdit* hardVer_ = nullptr;
  QLineEdit* softVer_ = nullptr;
  QLineEdit* cpuId_ = nullptr;
  QLineEdit* scanPort_ = nullptr;
  QLineEdit* localIp_ = nullptr;
  QLineEdit* netMask_ = nullptr;
  QLineEdit* gateway_ = nullptr;
  QLineEdit* jkxPort_ = nullptr;
  QLineEdit* sysIp_ = nullptr;
  QLineEdit* sysPort_ = nullptr;
  std::vector<FoundDevice> found_;
  // Serial group.
  FieldLine* portLabel_ = nullptr;
  QString portName_;
  int researchDelayMs_ = 1500;
  QString savedPortName_;  // [Main] SerialPortName (empty: SerialPortNo names it)
  int portNo_ = 1;
  SerialFormat format_;
  bool portOpen_ = false;
  bool portAsked_ = false;  // a serial button asked: its failure gets a message box
  QString deniedPortLogged_;
  // Firmware group.
  QCheckBox* autoUpgrade_ = nullptr;
  QLabel* upgradeLabel_ = nullptr;
  QLabel* upgradeTime_ = nullptr;
  QByteArray image_;
  QString imagePath_;
  bool upgradeRunning_ = false;
  bool inBoot_ = false;
  // What would disturb a running upgrade.
  std::vector<QWidget*> upgradeLocks_;

  QPlainTextEdit* memo_ = nullptr;
};

}  // namespace korvato
