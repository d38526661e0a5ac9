#pragma once
// "烧录器配置": the programmer window. The user picks the target chip from the
// device database, the device's Lua file fills the controls with its
// defaults, "生成配置文件" writes the job script with its data files into the
// output folder, and the transfer panel carries that folder into the
// instrument or reads target memory back. The rules live in the widget-free
// core of this folder; this class wires the controls to them.
#include <QWidget>

#include "programmer/device_db.h"
#include "programmer/job_script.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace korvato {

class DataLabel;
class DataRows;
class DesktopLua;
class LinkEvents;
class LinkRequests;
class ProgTransferPanel;
struct AppSettings;
struct DeviceDefaults;

class TFormProg : public QWidget {
  Q_OBJECT
 public:
  // `configDir` is the application folder: device.csv, the Programmer/ tree,
  // the output folder and the read-back files are there.
  explicit TFormProg(const QString& configDir, QWidget* parent = nullptr);

  void SetLink(const LinkEvents* events, LinkRequests* requests);
  // The state device files run in; without one the defaults are the fixed ones.
  void SetDesktopLua(DesktopLua* lua) { lua_ = lua; }
  // The creation handler: the [Programmer] settings and the lists. The
  // selected device's file runs later, in LoadSavedDevice().
  void FormCreate(const AppSettings& s);
  // The saved device's defaults, once the main window is up: a device file
  // cannot hold the start-up. A device whose last load here did not end
  // (the program was ended during it, or the file was stopped at a limit)
  // is not loaded again by itself; the log says which.
  void LoadSavedDevice();
  void LoadSettings(const AppSettings& s);
  void SaveSettings(AppSettings& s) const;
  // Run by the main window's close, before it writes app.ini.
  void FormClose(AppSettings& s);

  QString AppDir() const { return configDir_; }
  bool FileLog() const;
  // The output folder as an absolute path.
  QString OutputDir() const;
  void SetOutputFolder(const QString& folder);

 signals:
  void FileLogChanged(bool on);
  // A line for the main window's Lua output box.
  void OutputLine(const QString& text);

 public slots:
  void AppendLog(const QString& text);
  void LabelManufacturerClick();  // reloads device.csv
  void ComboBoxManufacturerChange(int index);
  void ComboBoxSerialChange(int index);
  void ComboBoxDeviceChange(int index);
  void ButtonGenerateClick();  // "生成配置文件"
  void ButtonOutputDirClick();

 private:
  QWidget* BuildChipBox();
  QWidget* BuildOptionsBox();
  QWidget* BuildOutputBox();
  void BuildLists(int64_t manufacturer, int64_t serial, int64_t device);
  void FillSeries();
  void FillDevices();
  // False when the device file was stopped at a limit.
  bool LoadDeviceDefaults();
  QString LoadMarkerPath() const;
  void ApplyDefaults(const DeviceDefaults& d);
  JobInputs CollectInputs() const;

  QString configDir_;
  DesktopLua* lua_ = nullptr;
  DeviceDatabase db_;
  DeviceLists lists_;
  // At creation the saved job file name wins over "demo_<device>".
  bool keepOutputName_ = false;
  // Until LoadSavedDevice: choosing a device in the lists loads it at once.
  bool deferLoad_ = false;
  std::array<std::string, kDataRows> outputDataFiles_;
  // The loaded device file's algorithm variables and their instrument paths.
  std::map<std::string, std::string> algorithmFiles_;

  QComboBox* manufacturer_ = nullptr;
  QComboBox* serial_ = nullptr;
  QComboBox* device_ = nullptr;
  DataLabel* luaFileName_ = nullptr;
  DataLabel* deviceType_ = nullptr;
  DataLabel* pcNote_ = nullptr;
  DataRows* rows_ = nullptr;
  QLineEdit* note_ = nullptr;
  QLineEdit* tvcc_ = nullptr;
  QComboBox* verifyMode_ = nullptr;
  QCheckBox* removeProtect_ = nullptr;
  QCheckBox* resetAfter_ = nullptr;
  QComboBox* obMode_ = nullptr;
  QLineEdit* obAddr_ = nullptr;
  QLineEdit* secureOff_ = nullptr;
  QLineEdit* secureOn_ = nullptr;
  QComboBox* resetMode_ = nullptr;
  QLineEdit* delay0_ = nullptr;
  QLineEdit* delay1_ = nullptr;
  QLineEdit* swdResetDelay_ = nullptr;
  QCheckBox* rdpPowerOff_ = nullptr;
  std::array<QLineEdit*, 3> powerOffTime_{};
  QLineEdit* outputFolder_ = nullptr;
  QLineEdit* outputName_ = nullptr;
  ProgTransferPanel* transfer_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
};

}  // namespace korvato
