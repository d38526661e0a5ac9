#pragma once
// The main window: menu, tool bar, the four pages, the status bar, two
// timers and the connection watchdog (the oscilloscope draws its captures on
// a timer of its own). It composes the panels and wires them
// to the link; the panels own their controls and handlers.
#include <QByteArray>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "base/app_settings.h"
#include "connection_state.h"
#include "connection_watchdog.h"
#include "translations/ui_language.h"

class QLabel;
class QMenu;
class QTimer;
class QUrl;

namespace korvato {

class DesktopLuaHost;
class GpioPanel;
class LogicPanel;
class LuaPage;
class MeasurementPanel;
class ModePanel;
class OutputsPanel;
class ScopePanel;
class SettingsPage;
class TFormCalib;
class TFormProg;
class TFormTcp;

class TForm1 : public QMainWindow, private WatchdogLink {
  Q_OBJECT
 public:
  // Builds the window and runs the start-up sequence (FormCreate): settings
  // from `configDir`/app.ini and the two .lua files.
  explicit TForm1(const QString& configDir, QWidget* parent = nullptr);
  ~TForm1() override;

  // Wires the panels to the link and the other windows once they exist.
  void Connect(TFormTcp& tcp, TFormCalib& calib, TFormProg& prog);

  QString configDir() const { return configDir_; }
  QString iniPath() const;
  const AppSettings& settings() const { return settings_; }
  const ConnectionWatchdog& watchdog() const { return watchdog_; }
  int upgradeSeconds() const { return upgradeSeconds_; }  // TimerUpgrade's tag
  void ResetUpgradeSeconds() { upgradeSeconds_ = 0; }
  bool desktopLuaAvailable() const;
  // How the help items open their page (false: it could not be opened).
  // Tests put a recorder here, so that no browser is started.
  using UrlOpener = std::function<bool(const QUrl&)>;
  void SetUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }

 signals:
  void closed();

 public slots:
  void N9Click();                           // "操作说明"
  void N10Click();                          // "开源网址"
  void LanguageClick(const QString& setting);  // "语言 / Language": auto, zh_CN or en
  void Button20Click();
  // "脱机烧录器配置" on the Lua page: the programmer window, restored.
  void Button64Click();
  void TimerPowerOnTimer();
  void TimerUpgradeTimer() { ++upgradeSeconds_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildMenu();
  void BuildStatusBar();
  QWidget* BuildScopePage();
  void FormCreate();
  void ApplySettings();
  void CollectSettings(AppSettings& s);
  void FormClose();
  void OpenHelpPage(const QString& url);
  // Restores another window and brings it to the front.
  void ShowOverThis(QWidget* window);

  // WatchdogLink
  bool UsbSelected() const override;
  bool UpgradeRunning() const override;
  bool InBootLoader() const override;
  bool ReopenSerial() override;
  bool SerialOpen() const override;
  int FailureCount() const override;
  void SendRange(int channel) override;
  void CaptureStart() override;

  QString configDir_;
  AppSettings settings_;
  TFormTcp* tcp_ = nullptr;
  TFormCalib* calib_ = nullptr;
  TFormProg* prog_ = nullptr;
  MeasurementPanel* measurements_ = nullptr;
  ScopePanel* scope_ = nullptr;
  ModePanel* mode_ = nullptr;
  GpioPanel* gpio_ = nullptr;
  OutputsPanel* outputs_ = nullptr;
  LogicPanel* logic_ = nullptr;
  LuaPage* lua_ = nullptr;
  SettingsPage* settingsPage_ = nullptr;
  QMenu* languageMenu_ = nullptr;
  QTimer* timerPowerOn_ = nullptr;
  QTimer* timerUpgrade_ = nullptr;
  // "联机状态：", kept current from the link's completions and once a second.
  QLabel* online_ = nullptr;
  QTimer* onlineTimer_ = nullptr;
  ConnectionState connection_;
  QElapsedTimer clock_;
  void ShowConnection();
  ConnectionWatchdog watchdog_{*this};
  int upgradeSeconds_ = 0;
  bool closedOnce_ = false;
  // The settings as they stood once every window had taken them: a refused
  // file is written back only when they change.
  QByteArray startSettings_;
  std::array<bool, 2> editorFileRefused_{};
  std::unique_ptr<DesktopLuaHost> desktopLua_;
  UrlOpener openUrl_;
};

}  // namespace korvato
