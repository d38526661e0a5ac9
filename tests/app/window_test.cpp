// The main window's frame, and its close path when the process is told to end.
#include <QAccessible>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRawFont>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextLayout>
#include <QTimer>
#include <csignal>

#include "app_harness.h"
#include "base/app_settings.h"
#include "korvato_version.h"
#include "panels/message_hook.h"

namespace korvato::testing {
namespace {

class WindowTest : public AppHarness {};

TEST_F(WindowTest, FrameAsDesigned) {
  WriteLoopbackIni();
  StartApp();
  TForm1& w = app_->form1;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("KORVATO多功能开发工具"));
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // The design's client area below the menu, and everything fits in it.
  EXPECT_EQ(w.width(), 1097);
  EXPECT_EQ(w.height() - w.menuBar()->height(), 661)
      << w.height() << " " << w.menuBar()->height() << " " << w.minimumSizeHint().height();
  EXPECT_LE(w.minimumSizeHint().height(), w.height());
  EXPECT_LE(w.minimumSizeHint().width(), w.width());
  auto* pages = Find<QTabWidget>("PageControl1");
  ASSERT_EQ(pages->count(), 4);
  const QStringList titles = {QStringLiteral("示波器"), QStringLiteral("逻辑分析仪"), QStringLiteral("Lua小程序"),
                              QStringLiteral("系统设置")};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pages->tabText(i), titles[i]);
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_TRUE(Find<QLabel>("StatusPanelOnline")->text().startsWith(QStringLiteral("联机状态：")));
  EXPECT_EQ(Find<QLabel>("StatusPanelVersion")->text(), QStringLiteral("版本：V0.9 ,  2020-09-22"));
  QStringList menus;
  for (QAction* a : w.menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{QStringLiteral("文件"), QStringLiteral("帮助")}));
  EXPECT_EQ(Find<QLabel>("LabelCH1_Volt")->text(), QStringLiteral("100"));
  // Readings as wide as their formats give them leave the window as it is.
  auto* column = Find<QWidget>("PanelMeasurements");
  const int columnWidth = column->width();
  for (const auto& [label, text] : {std::pair{"LabelCH1_Volt", "  -2.000V"},
                                    {"LabelLoad_Curr", " 1200.00mA"},
                                    {"LabelNTC_Res", "1000.000KΩ"},
                                    {"LabelCH1_Adc", "-32768.0"}})
    Find<QLabel>(label)->setText(QString::fromUtf8(text));
  QTest::qWait(50);
  EXPECT_EQ(column->width(), columnWidth);
  // A screen reader hears what each reading is and its value, as it is now.
  for (const auto& [label, spoken] : {std::pair{"LabelCH1_Volt", "CH1电压 -2.000V"},
                                      {"LabelCH1_Adc", "CH1电压 原始值 -32768.0"},
                                      {"LabelNTC_Temp", "温度 100"}}) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Find<QLabel>(label));
    ASSERT_NE(iface, nullptr) << label;
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(spoken)) << label;
  }
  EXPECT_EQ(w.width(), 1097);
  // Ethernet is chosen, and the serial status line still names the port.
  EXPECT_EQ(Find<QLabel>("LabelPort")->text(),
            QStringLiteral("当前串口已关闭:%1 波特率: 2000000   奇偶校验: 无校验").arg(w.settings().SerialPort()));
  if (w.desktopLuaAvailable()) {
    EXPECT_TRUE(Find<QPlainTextEdit>("MemoLuaOut")->toPlainText().contains(QStringLiteral("lua Init")));
  }
}

TEST_F(WindowTest, UnwritableFolderKeepsTheOldFiles) {
  WriteLoopbackIni();
  const QByteArray before = ReadConfigFile("app.ini");
  StartApp();
  ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  if (QFileInfo(dir_.path()).isWritable()) GTEST_SKIP() << "running as a user who writes anywhere";
  QStringList shown;
  const MessageHook old = SetMessageHook([&](QWidget*, const QString& text) { shown << text; });
  CloseApp();
  SetMessageHook(old);
  QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(ReadConfigFile("app.ini"), before);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(ConfigPath("app.ini"))) << shown[0].toStdString();
}

TEST_F(WindowTest, TimerUpgradeCountsSeconds) {
  WriteLoopbackIni();
  StartApp();
  app_->form1.ResetUpgradeSeconds();
  EXPECT_TRUE(WaitUntil([&] { return app_->form1.upgradeSeconds() >= 2; }, 20000));
}

// Chinese captions render on a system without the design's fonts: the
// project's packages bring Noto CJK, and the windows' fonts fall back to its
// simplified-Chinese face (not to the Japanese one, whose glyphs differ).
TEST_F(WindowTest, DesignFontsCoverTheChineseCaptions) {
  WriteLoopbackIni();
  StartApp();
  const struct {
    const char* what;
    QFont font;
    QStringList families;  // the design's family, then what may stand in for it
  } fonts[] = {
      {"window", app_->form1.font(), {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")}},
      {"Lua editor",
       Find<QPlainTextEdit>("MemoLuaTemp1")->font(),
       {QStringLiteral("新宋体"), QStringLiteral("Noto Sans Mono CJK SC")}},
  };
  const QString caption = QStringLiteral("示波器");
  for (const auto& f : fonts) {
    const QString family = QFontInfo(f.font).family();
    EXPECT_TRUE(f.families.contains(family)) << f.what << ": " << family.toStdString();
    const QFontMetrics metrics(f.font);
    for (char32_t c : caption.toUcs4())
      EXPECT_TRUE(metrics.inFontUcs4(c)) << f.what << " U+" << std::hex << uint32_t(c);
    if (family == f.families[0]) continue;  // the design's own font is there
    QTextLayout layout(caption, f.font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QStringList simplified = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans Mono CJK SC")};
    for (const QGlyphRun& run : layout.glyphRuns())
      EXPECT_TRUE(simplified.contains(run.rawFont().familyName(), Qt::CaseInsensitive))
          << f.what << ": " << run.rawFont().familyName().toStdString();
  }
}

// The help items open their page; without a browser the address is shown
// to copy.
TEST_F(WindowTest, HelpItemsOpenTheirPageOrShowTheAddress) {
  WriteLoopbackIni();
  StartApp();
  TForm1& w = app_->form1;
  QStringList opened, messages;
  bool browser = true;
  w.SetUrlOpener([&](const QUrl& url) {
    opened << url.toString();
    return browser;
  });
  const MessageHook old = SetMessageHook([&](QWidget*, const QString& text) { messages << text; });
  for (const bool hasBrowser : {true, false}) {
    browser = hasBrowser;
    opened.clear();
    messages.clear();
    for (const char* item : {"N9", "N10"}) w.findChild<QAction*>(QString::fromLatin1(item))->trigger();
    EXPECT_EQ(opened, (QStringList{w.settings().helpUrl, w.settings().sourceUrl}));
    if (hasBrowser) {
      EXPECT_TRUE(messages.isEmpty());
    } else {
      ASSERT_EQ(messages.size(), 2);
      EXPECT_TRUE(messages[0].contains(w.settings().helpUrl)) << messages[0].toStdString();
      EXPECT_TRUE(messages[1].contains(w.settings().sourceUrl)) << messages[1].toStdString();
    }
  }
  SetMessageHook(old);
}

// SIGTERM and SIGINT take the close path: the settings are saved.
TEST_F(WindowTest, TerminationSignalsSaveSettings) {
  for (int sig : {SIGTERM, SIGINT}) {
    QFile::remove(ConfigPath("app.ini"));
    WriteLoopbackIni();
    QProcess app;
    app.start(QStringLiteral(KORVATO_APP), {QStringLiteral("--config-dir"), dir_.path()});
    ASSERT_TRUE(app.waitForStarted(30000));
    // It holds its folder once its signals are held: a signal from then on
    // takes the close path, however far the start has come.
    for (int i = 0; i < 6000 && !QFile::exists(ConfigPath(".korvato-app.lock")); ++i) QTest::qWait(10);
    ASSERT_TRUE(QFile::exists(ConfigPath(".korvato-app.lock")));
    ::kill(pid_t(app.processId()), sig);
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(ReadConfigFile("app.ini").contains("LuaCmd16")) << sig;
    EXPECT_TRUE(QFile::exists(ConfigPath("LuaUser2.lua")));
  }
}

}  // namespace
}  // namespace korvato::testing
