#include "tform1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "app_fonts.h"
#include "base/settings_texts.h"
#include "calibration/tformcalib.h"
#include "comm/tformtcp.h"
#include "desktop_lua_host.h"
#include "korvato_version.h"
#include "language_menu.h"
#include "lua/lua_page.h"
#include "panels/chart_mouse.h"
#include "panels/gpio_panel.h"
#include "panels/logic_panel.h"
#include "panels/measurement_panel.h"
#include "panels/message_hook.h"
#include "panels/mode_panel.h"
#include "panels/outputs_panel.h"
#include "panels/scope_keys.h"
#include "panels/scope_panel.h"
#include "panels/settings_page.h"
#include "programmer/tformprog.h"

namespace korvato {

TForm1::TForm1(const QString& configDir, QWidget* parent) : QMainWindow(parent), configDir_(configDir) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(tr("KORVATO多功能开发工具"));
  InstallFontSubstitutes();
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(9);
  setFont(font);

  auto* tools = addToolBar(QStringLiteral("ToolBar1"));
  tools->setObjectName(QStringLiteral("ToolBar1"));
  tools->setMovable(false);
  int toolNumber = 0;
  for (auto icon : {QStyle::SP_DriveHDIcon, QStyle::SP_ComputerIcon, QStyle::SP_FileDialogDetailedView,
                    QStyle::SP_MessageBoxInformation}) {
    QAction* image = tools->addAction(style()->standardIcon(icon), QString());  // image buttons without an action
    tools->widgetForAction(image)->setAccessibleName(tr("工具按钮 %1").arg(++toolNumber));
  }

  auto* pages = new QTabWidget(this);
  pages->setObjectName(QStringLiteral("PageControl1"));
  logic_ = new LogicPanel;
  lua_ = new LuaPage;
  settingsPage_ = new SettingsPage;
  pages->addTab(BuildScopePage(), tr("示波器"));
  pages->addTab(logic_, tr("逻辑分析仪"));
  pages->addTab(lua_, tr("Lua小程序"));
  pages->addTab(settingsPage_, tr("系统设置"));
  setCentralWidget(pages);
  // Chart2 shares the oscilloscope's cursor and marker handlers.
  connect(logic_->chartMouse(), &ChartMouse::moved, scope_, &ScopePanel::ChartMouseMove);
  connect(logic_->chartMouse(), &ChartMouse::clicked, scope_, &ScopePanel::ChartMouseDown);
  BuildMenu();
  BuildStatusBar();

  timerPowerOn_ = new QTimer(this);
  timerPowerOn_->setObjectName(QStringLiteral("TimerPowerOn"));
  timerPowerOn_->setInterval(100);
  timerUpgrade_ = new QTimer(this);
  timerUpgrade_->setObjectName(QStringLiteral("TimerUpgrade"));
  timerUpgrade_->setInterval(1000);
  connect(timerPowerOn_, &QTimer::timeout, this, &TForm1::TimerPowerOnTimer);
  connect(timerUpgrade_, &QTimer::timeout, this, &TForm1::TimerUpgradeTimer);
  timerUpgrade_->start();

  // The design's client area, below the menu bar.
  resize(1097, 661 + menuBar()->sizeHint().height());
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
  FormCreate();
}

TForm1::~TForm1() = default;

bool TForm1::desktopLuaAvailable() const { return desktopLua_ && desktopLua_->available(); }

void TForm1::BuildMenu() {
  QMenu* file = menuBar()->addMenu(tr("文件"));
  // The oscilloscope's waveform files: open an .sr or CSV, save the capture
  // shown as .sr (once there is one), export as .sr, CSV or PNG.
  QAction* open = file->addAction(tr("打开"));
  open->setObjectName(QStringLiteral("ActionOpen"));
  open->setShortcut(QKeySequence::Open);
  QAction* save = file->addAction(tr("保存"));
  save->setObjectName(QStringLiteral("ActionSave"));
  save->setShortcut(QKeySequence::Save);
  save->setEnabled(false);
  file->addSeparator();
  QAction* exportAs = file->addAction(tr("导出波形…"));
  exportAs->setObjectName(QStringLiteral("ActionExport"));
  connect(open, &QAction::triggered, scope_, &ScopePanel::OpenClick);
  connect(save, &QAction::triggered, scope_, &ScopePanel::SaveClick);
  connect(exportAs, &QAction::triggered, scope_, &ScopePanel::ExportClick);
  connect(scope_, &ScopePanel::captureShown, save, &QAction::setEnabled);
  QMenu* help = menuBar()->addMenu(tr("帮助"));
  QAction* n9 = help->addAction(tr("操作说明"));
  n9->setObjectName(QStringLiteral("N9"));
  QAction* n10 = help->addAction(tr("开源网址"));
  n10->setObjectName(QStringLiteral("N10"));
  connect(n9, &QAction::triggered, this, &TForm1::N9Click);
  connect(n10, &QAction::triggered, this, &TForm1::N10Click);
  ScopeKeys::AddHelpMenu(help);
  languageMenu_ = AddLanguageMenu(help, [this](const QString& setting) { LanguageClick(setting); });
}

// The version panel shows the window design's own text; the release date of
// the package is the one --version, the changelog and the metainfo carry.
constexpr const char* kWindowDesignDate = "2020-09-22";

void TForm1::BuildStatusBar() {
  auto* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  auto* online = new QLabel(tr("联机状态："), bar);
  online->setObjectName(QStringLiteral("StatusPanelOnline"));
  online->setFixedWidth(500);
  online_ = online;
  clock_.start();
  onlineTimer_ = new QTimer(this);
  onlineTimer_->setInterval(1000);
  connect(onlineTimer_, &QTimer::timeout, this, &TForm1::ShowConnection);
  auto* version =
      new QLabel(tr("版本：V%1 ,  %2").arg(QStringLiteral(KORVATO_VERSION), QLatin1String(kWindowDesignDate)), bar);
  version->setObjectName(QStringLiteral("StatusPanelVersion"));
  version->setMinimumWidth(100);
  // Shown while replies are being lost, so a lossy link is seen before it
  // fails; empty on a clean one.
  auto* loss = new QLabel(bar);
  loss->setObjectName(QStringLiteral("StatusPanelReplyLoss"));
  auto* lossTimer = new QTimer(loss);
  connect(lossTimer, &QTimer::timeout, loss, [this, loss] {
    const int lost = tcp_ ? tcp_->lostReplies() : 0;
    const QString text = lost ? tr("最近 %2 个应答中丢失 %1 个").arg(lost).arg(tcp_->awaitedReplies()) : QString();
    if (loss->text() == text) return;
    loss->setText(text);
    loss->setAccessibleName(text);
  });
  lossTimer->start(1000);
  bar->addWidget(online);
  bar->addWidget(version);
  bar->addWidget(loss);
}

QWidget* TForm1::BuildScopePage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("PageScope"));
  measurements_ = new MeasurementPanel(page);
  scope_ = new ScopePanel(page);
  mode_ = new ModePanel(page);
  gpio_ = new GpioPanel(page);
  outputs_ = new OutputsPanel(page);
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->addWidget(measurements_, 0, 0, 3, 1);
  grid->addWidget(scope_, 0, 1, 1, 2);
  grid->addWidget(mode_, 1, 1, 1, 2);
  grid->addWidget(gpio_, 2, 1);
  grid->addWidget(outputs_, 2, 2);
  grid->setRowStretch(0, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  connect(mode_, &ModePanel::modeChanged, scope_, &ScopePanel::ApplyMode);
  connect(mode_, &ModePanel::currentRangeChanged, scope_, &ScopePanel::ApplyCurrentRange);
  connect(scope_, &ScopePanel::calibrationRequested, this, &TForm1::Button20Click);
  // The search switches the oscilloscope's automatic reading off first.
  settingsPage_->SetAutoReadSwitch([scope = scope_] { return scope->SwitchAutoReadOff(); });
  return page;
}

QString TForm1::iniPath() const { return QDir(configDir_).filePath(QStringLiteral("app.ini")); }

void TForm1::FormCreate() {
  settings_ = LoadAppSettings(iniPath());
  ShowLanguageChoice(languageMenu_, settings_.language, ActiveLanguage());
  const QDir dir(configDir_);
  QString* editors[] = {&settings_.luaUser1, &settings_.luaUser2};
  for (int i = 0; i < 2; ++i) {
    const QString path = dir.filePath(QStringLiteral("LuaUser%1.lua").arg(i + 1));
    FileRead why = FileRead::Ok;
    if (auto text = ReadTextFile(path, &why)) {
      *editors[i] = *text;
    } else if (why != FileRead::Missing) {
      editorFileRefused_[std::size_t(i)] = true;
      settings_.loadProblems << QString::fromStdString(
          SettingsTexts::FileRefused(path.toStdString(), why, std::size_t(kEditorTextChars)));
    }
  }
  ApplySettings();
  watchdog_.Restart();
  timerPowerOn_->setInterval(watchdog_.intervalMs());
  timerPowerOn_->start();

  scope_->ResetView();
  outputs_->FillWaveformBoxes();
  scope_->FillDemo();
  logic_->FillDemo();
  // After the boxes got their items and the view its defaults.
  scope_->LoadSettings(settings_);
  outputs_->LoadSettings(settings_);
  const DesktopLuaSettings luaSettings{configDir_, settings_.desktopLuaTimeMs, settings_.desktopLuaMemoryMB};
  // The desktop state runs the programmer's device files: its lines show in
  // the Lua output box and in the programmer window's log.
  desktopLua_ = std::make_unique<DesktopLuaHost>(
      [this](const QString& line) {
        lua_->AddOutputLine(line);
        if (prog_) prog_->AppendLog(line);
      },
      this, luaSettings);
  desktopLua_->Restart();
  for (const QString& problem : settings_.loadProblems) {
    lua_->AddOutputLine(problem);
    qWarning("korvato-app: %s", qPrintable(problem));
  }
}

// Each page loads and saves its own fields.
void TForm1::ApplySettings() {
  lua_->LoadSettings(settings_);
  settingsPage_->LoadSettings(settings_);
}

void TForm1::CollectSettings(AppSettings& s) {
  settingsPage_->SaveSettings(s);
  lua_->SaveSettings(s);
  scope_->SaveSettings(s);
  outputs_->SaveSettings(s);
  if (calib_) calib_->SaveSettings(s);
}

void TForm1::ShowConnection() {
  if (!tcp_) return;
  const int comm = settingsPage_->interfaceIndex();
  const QString where = comm == 2   ? QStringLiteral("USB %1").arg(settingsPage_->serialPortName())
                        : comm == 1 ? QStringLiteral("WiFi %1").arg(tcp_->chosenInstrument())
                                    : tr("以太网 %1").arg(tcp_->chosenInstrument());
  connection_.SetInBoot(settingsPage_->instrumentInBoot());
  online_->setText(connection_.Text(where, comm != 2 || tcp_->serialOpen(), clock_.elapsed()));
}

void TForm1::Connect(TFormTcp& tcp, TFormCalib& calib, TFormProg& prog) {
  tcp_ = &tcp;
  calib_ = &calib;
  prog_ = &prog;
  connect(&tcp, &InstrumentLink::completed, this, [this](const Completion& c) {
    connection_.Note(c.outcome, clock_.elapsed());
    ShowConnection();
  });
  connect(&tcp, &InstrumentLink::serialStateChanged, this, &TForm1::ShowConnection);
  onlineTimer_->start();
  settingsPage_->SetLink(&tcp);
  measurements_->SetLink(&tcp);
  scope_->SetLink(&tcp);
  mode_->SetLink(&tcp);
  gpio_->SetLink(&tcp, &tcp);
  outputs_->SetLink(&tcp);
  lua_->SetLink(&tcp);
  calib.LoadSettings(settings_);
  calib.SetLink(&tcp, &tcp);
  // "同步时钟" on the Lua page is the settings page's; both report into the
  // Lua output box.
  connect(lua_, &LuaPage::ClockSyncRequested, settingsPage_, &SettingsPage::ButtonSetClockClick);
  connect(settingsPage_, &SettingsPage::luaOutputLine, lua_, &LuaPage::AddOutputLine);
  connect(lua_, &LuaPage::ProgrammerRequested, this, &TForm1::Button64Click);

  prog.SetLink(&tcp, &tcp);
  prog.SetDesktopLua(desktopLua_->lua());
  lua_->SetFileLog(prog.FileLog());
  connect(&prog, &TFormProg::FileLogChanged, lua_, &LuaPage::SetFileLog);
  connect(&prog, &TFormProg::OutputLine, lua_, &LuaPage::AddOutputLine);
  prog.FormCreate(settings_);
  AppSettings shown = settings_;
  CollectSettings(shown);
  prog.SaveSettings(shown);
  startSettings_ = AppSettingsBytes(shown);
}

void TForm1::N9Click() { OpenHelpPage(settings_.helpUrl); }
void TForm1::N10Click() { OpenHelpPage(settings_.sourceUrl); }

void TForm1::LanguageClick(const QString& setting) {
  settings_.language = setting;
  ShowMessage(this, tr("语言设置将在下次启动时生效。"));
}

void TForm1::OpenHelpPage(const QString& url) {
  if (url.isEmpty()) return;
  // Without a browser the user still gets the address, to copy.
  const bool opened = openUrl_ ? openUrl_(QUrl(url)) : QDesktopServices::openUrl(QUrl(url));
  if (!opened) ShowMessage(this, tr("无法打开浏览器，请复制网址：\n%1").arg(url));
}

void TForm1::ShowOverThis(QWidget* window) {
  // A window shown for the first time opens over this one, not in a corner.
  if (!window->isVisible()) {
    // Not shown yet: its size is its own once set, else what it asks for.
    const QSize size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    window->move(geometry().center() - QPoint(size.width() / 2, size.height() / 2));
  }
  window->showNormal();
  window->raise();
  window->activateWindow();
}

void TForm1::Button20Click() {
  if (calib_) ShowOverThis(calib_);
}

void TForm1::Button64Click() {
  if (prog_) ShowOverThis(prog_);
}

void TForm1::TimerPowerOnTimer() {
  if (!tcp_) return;
  watchdog_.Tick();
  timerPowerOn_->setInterval(watchdog_.intervalMs());
}

bool TForm1::UsbSelected() const { return settingsPage_->interfaceIndex() == int(Interface::Usb); }

bool TForm1::UpgradeRunning() const { return tcp_->runningJob() == JobKind::Upgrade; }
bool TForm1::InBootLoader() const { return settingsPage_->instrumentInBoot(); }

bool TForm1::ReopenSerial() {
  tcp_->CloseSerial();
  tcp_->OpenSerial(settingsPage_->serialPortName());
  return true;
}

bool TForm1::SerialOpen() const { return tcp_->serialOpen(); }
int TForm1::FailureCount() const { return tcp_->failureCount(); }
void TForm1::SendRange(int channel) { scope_->RangeSet(channel); }
void TForm1::CaptureStart() { scope_->CaptureStart(); }

void TForm1::closeEvent(QCloseEvent* e) {
  // FormCloseQuery: the port is closed first; closing is always allowed.
  if (tcp_) tcp_->CloseSerial();
  if (!closedOnce_) {
    closedOnce_ = true;
    FormClose();
  }
  e->accept();
  emit closed();
}

void TForm1::FormClose() {
  if (prog_) prog_->FormClose(settings_);
  CollectSettings(settings_);
  // A file refused at start (not a regular file, too large) is left as it
  // is unless the user changed something it would have held.
  const bool changed = AppSettingsBytes(settings_) != startSettings_;
  // A file that could not be written keeps its old content; the user is told
  // which and why while the window is still there, so that they can make
  // room and copy what they typed.
  QStringList failed;
  const auto check = [&failed](const QString& path, const WriteResult& written) {
    if (written) return;
    qWarning("korvato-app: cannot write %s: %s", qPrintable(path), qPrintable(written.reason));
    failed << QDir::toNativeSeparators(path) + QStringLiteral(": ") + written.reason;
  };
  if (changed || !settings_.iniRefused) check(iniPath(), SaveAppSettings(iniPath(), settings_));
  const QDir dir(configDir_);
  const QString* editors[] = {&settings_.luaUser1, &settings_.luaUser2};
  for (int i = 0; i < 2; ++i) {
    const QString name = dir.filePath(QStringLiteral("LuaUser%1.lua").arg(i + 1));
    if (editorFileRefused_[std::size_t(i)] && !changed) continue;
    check(name, WriteTextFileAtomic(name, *editors[i]));
  }
  if (!failed.isEmpty()) ShowMessage(this, tr("设置未能保存：\n%1").arg(failed.join(QLatin1Char('\n'))));
  timerPowerOn_->stop();
}

}  // namespace korvato
