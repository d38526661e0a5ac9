#pragma once
// "系统设置": how the application reaches the instrument (interface box,
// instrument address, scan port), the serial port buttons and its status
// line, and the log box Memo1. Device search, network parameters and the
// firmware upgrade buttons come with their own pages' work.
#include <QDateTime>
#include <QWidget>
#include <functional>

#include "link/events.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace korvato {

class InstrumentLink;
struct AppSettings;
struct FoundDevice;

class SettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsPage(QWidget* parent = nullptr);
  // Pushes the current interface, address and scan port to the link.
  void SetLink(InstrumentLink* tcp);
  void LoadSettings(const AppSettings& s);
  void SaveSettings(AppSettings& s) const;
  // The port the serial buttons open (a name or a device path); the status
  // line names it whichever interface is chosen.
  void SetSerialPortName(const QString& name);
  QString serialPortName() const { return portName_; }
  int interfaceIndex() const;
  void AddLogLine(const QString& text);
  // Where "同步时钟" takes the time from (tests fix it).
  void SetClock(std::function<QDateTime()> now) { now_ = std::move(now); }

 signals:
  // "同步时钟" reports into the Lua page's output box.
  void luaOutputLine(const QString& text);

 public slots:
  void ComboBoxCommPortChange();
  void Button101Click();  // "打开串口"
  void Button102Click();  // "关闭串口"
  void UpdatePortLabel(bool open);
  // "同步时钟" (also on the Lua page): the computer's local time into the
  // instrument's clock.
  void ButtonSetClockClick();
  // The link's events this page shows: found instruments, the upgrade's
  // stages and progress, the link's own faults.
  void ShowFoundDevice(int index, const korvato::FoundDevice& device);
  void ShowJobStage(const korvato::JobStage& stage);
  void ShowJobProgress(const korvato::JobProgress& progress);
  void ShowLinkFault(korvato::LinkFault fault);

 private:
  // A port this user may not open gets the permission hint in Memo1, once a
  // port rather than at every retry of the watchdog.
  void NoteSerialState(bool open);

  InstrumentLink* tcp_ = nullptr;
  QComboBox* comm_ = nullptr;
  QLineEdit* address_ = nullptr;
  QLineEdit* scanPort_ = nullptr;
  QLabel* portLabel_ = nullptr;
  QLabel* result_ = nullptr;
  QLabel* upgradeLabel_ = nullptr;
  QLabel* upgradeTime_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QString portName_;
  bool portOpen_ = false;
  QString deniedPortLogged_;
  std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
};

}  // namespace korvato
