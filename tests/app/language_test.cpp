// The windows in each language: in English no Chinese is left but in what the
// user or the instrument supplied; in Chinese the system's own texts stay
// exactly as they are.
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <functional>
#include <optional>

#include "app_harness.h"
#include "l10n_findings.h"
#include "panels/message_hook.h"
#include "panels/serial_port_dialog.h"
#include "translations/ui_language.h"
#include "widget_texts.h"

namespace korvato::testing {
namespace {

// Widgets that show data, not the program's texts.
const QSet<QString> kDataWidgets = {
    QStringLiteral("MenuLanguage"),  // both languages, by design
    QStringLiteral("EditLua*"),      // the Lua rows, their notes and the editors
    QStringLiteral("MemoLua*"),      // what the Lua code prints
    QStringLiteral("EditIPAddr"),         QStringLiteral("EditScanPort"),
    QStringLiteral("ComboBoxSerialPort"),  // the system's port names and descriptions
};

class LanguageTest : public AppHarness {
 protected:
  void StartIn(UiLanguage language) {
    translation_.emplace(language);
    ASSERT_TRUE(translation_->ok());
    // A note of the user's own, in Chinese: data, shown as typed.
    WriteConfigFile(QStringLiteral("app.ini"), "[Main]\nCommInterface=0\nIPAddr=127.0.0.1\n[Lua]\nLuaNote1=测试\n");
    StartApp();
  }
  void TearDown() override {
    app_.reset();
    translation_.reset();
  }
  std::vector<QWidget*> Windows() const { return {&app_->form1, &app_->prog, &app_->calib}; }

  std::optional<Translation> translation_;
};

struct Sample {
  const char* what;
  std::function<QString(AppWindows&)> text;
  const char* chinese;
  const char* english;
};

template <typename W>
W* Named(QWidget& root, const char* name) {
  return root.findChild<W*>(QLatin1String(name));
}

QString Tab(AppWindows& a, int i) { return Named<QTabWidget>(a.form1, "PageControl1")->tabText(i); }
QString Menu(AppWindows& a, int i) { return a.form1.menuBar()->actions().value(i)->text(); }
QString Action(AppWindows& a, const char* name) { return Named<QAction>(a.form1, name)->text(); }
QString Button(AppWindows& a, const char* name) { return Named<QAbstractButton>(a.form1, name)->text(); }

const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = {
      {"main window title", [](AppWindows& a) { return a.form1.windowTitle(); }, "KORVATO多功能开发工具",
       "KORVATO Multi-function Development Tool"},
      {"programmer window title", [](AppWindows& a) { return a.prog.windowTitle(); }, "烧录器配置", "Programmer setup"},
      {"calibration window title", [](AppWindows& a) { return a.calib.windowTitle(); }, "模拟量校准",
       "Analog calibration"},
      {"page 1", [](AppWindows& a) { return Tab(a, 0); }, "示波器", "Oscilloscope"},
      {"page 2", [](AppWindows& a) { return Tab(a, 1); }, "逻辑分析仪", "Logic analyzer"},
      {"page 3", [](AppWindows& a) { return Tab(a, 2); }, "Lua小程序", "Lua scripts"},
      {"page 4", [](AppWindows& a) { return Tab(a, 3); }, "系统设置", "Settings"},
      {"menu 1", [](AppWindows& a) { return Menu(a, 0); }, "文件", "File"},
      {"menu 2", [](AppWindows& a) { return Menu(a, 1); }, "帮助", "Help"},
      {"N9", [](AppWindows& a) { return Action(a, "N9"); }, "操作说明", "User guide"},
      {"N10", [](AppWindows& a) { return Action(a, "N10"); }, "开源网址", "Source code"},
      {"ButtonStartDSO", [](AppWindows& a) { return Button(a, "ButtonStartDSO"); }, "启动采集", "Start"},
      {"Button20", [](AppWindows& a) { return Button(a, "Button20"); }, "模拟量校准", "Calibration"},
      {"Button101", [](AppWindows& a) { return Button(a, "Button101"); }, "打开串口", "Open port"},
      {"ButtonGenerate", [](AppWindows& a) { return Named<QAbstractButton>(a.prog, "ButtonGenerate")->text(); },
       "生成配置文件", "Generate files"},
      {"Button12", [](AppWindows& a) { return Named<QAbstractButton>(a.calib, "Button12")->text(); }, "读校准参数",
       "Read"},
      // The caption only: the state after it changes with the link.
      {"status",
       [](AppWindows& a) {
         const QString t = Named<QLabel>(a.form1, "StatusPanelOnline")->text();
         return t.left(t.indexOf(QRegularExpression(QStringLiteral("[:：]"))) + 1);
       },
       "联机状态：", "Connection:"},
      // The same in both languages: the user's note and the language menu.
      {"a note of the user's", [](AppWindows& a) { return Named<QLineEdit>(a.form1, "EditLuaNote1")->text(); }, "测试",
       "测试"},
      {"language menu", [](AppWindows& a) { return Named<QMenu>(a.form1, "MenuLanguage")->title(); }, "语言 / Language",
       "语言 / Language"},
  };
  return samples;
}

TEST_F(LanguageTest, ChineseShowsTheSystemsOwnTexts) {
  StartIn(UiLanguage::Chinese);
  for (const Sample& s : Samples()) EXPECT_EQ(s.text(*app_), QString::fromUtf8(s.chinese)) << s.what;
}

TEST_F(LanguageTest, EnglishLeavesNoChineseButData) {
  StartIn(UiLanguage::English);
  for (const Sample& s : Samples()) EXPECT_EQ(s.text(*app_), QString::fromUtf8(s.english)) << s.what;
  L10nFindings findings("untranslated window text");
  size_t walked = 0;
  SerialPortDialog serialDialog(SerialChoice{}, &app_->form1);  // the settings page's dialog
  std::vector<QWidget*> windows = Windows();
  windows.push_back(&serialDialog);
  for (QWidget* w : windows)
    for (const WidgetText& t : WidgetTexts(w, kDataWidgets)) {
      ++walked;
      if (HasCjk(t.text)) findings.Add(t.where + QStringLiteral(": ") + t.text);
    }
  EXPECT_GT(walked, 100u);  // the walk reached the pages' controls
}

// The menu keeps the choice for the next start and says so.
TEST_F(LanguageTest, MenuChoiceWaitsForTheNextStart) {
  StartIn(UiLanguage::Chinese);
  QStringList messages;
  const MessageHook old = SetMessageHook([&](QWidget*, const QString& text) { messages << text; });
  QAction* english = Named<QAction>(app_->form1, "ActionLanguageEnglish");
  ASSERT_NE(english, nullptr);
  english->trigger();
  EXPECT_TRUE(english->isChecked());
  EXPECT_FALSE(Named<QAction>(app_->form1, "ActionLanguageChinese")->isChecked());
  EXPECT_EQ(messages, QStringList{QStringLiteral("语言设置将在下次启动时生效。")});
  // "auto" is there too, naming what it stands for on this system.
  QAction* automatic = Named<QAction>(app_->form1, "ActionLanguageAuto");
  ASSERT_NE(automatic, nullptr);
  EXPECT_TRUE(automatic->text().startsWith(QStringLiteral("自动 / Auto ("))) << automatic->text().toStdString();
  EXPECT_EQ(app_->form1.windowTitle(), QStringLiteral("KORVATO多功能开发工具"));  // nothing changes now
  SetMessageHook(old);
  CloseApp();
  EXPECT_EQ(LoadAppSettings(ConfigPath(QStringLiteral("app.ini"))).language, QStringLiteral("en"));
}

// --lang is for one run: the setting stays; a language it does not know ends
// the start with the three it does.
TEST_F(LanguageTest, LangOptionIsForOneRun) {
  WriteConfigFile(QStringLiteral("app.ini"), "[Main]\nCommInterface=0\nIPAddr=127.0.0.1\nLanguage=zh_CN\n");
  auto run = [&](const QString& lang) {
    QProcess app;
    app.start(QStringLiteral(KORVATO_APP), {QStringLiteral("--config-dir"), dir_.path(), QStringLiteral("--lang"), lang,
                                            QStringLiteral("--quit-after-first-paint")});
    EXPECT_TRUE(app.waitForFinished(20000));
    return std::pair{app.exitCode(), QString::fromLocal8Bit(app.readAllStandardError())};
  };
  const auto [code, err] = run(QStringLiteral("fr"));
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(err.contains(QStringLiteral("use en, zh_CN or auto"))) << err.toStdString();
  EXPECT_EQ(run(QStringLiteral("en")).first, 0);
  EXPECT_EQ(LoadAppSettings(ConfigPath(QStringLiteral("app.ini"))).language, QStringLiteral("zh_CN"));
}

}  // namespace
}  // namespace korvato::testing
