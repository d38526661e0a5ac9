#pragma once
// "Lua小程序": the controls whose texts the settings keep (file path, the
// two editors, sixteen note and command rows, word wrap) and the output box.
// Running a command line sends it at once; file download and editor runs
// come with the Lua console.
#include <QWidget>
#include <array>

#include "link/events.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace korvato {

class InstrumentLink;
struct AppSettings;

class LuaPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRows = 16;
  explicit LuaPage(QWidget* parent = nullptr);
  void SetLink(InstrumentLink* tcp);
  void LoadSettings(const AppSettings& s);
  void SaveSettings(AppSettings& s) const;
  void AddOutputLine(const QString& text);
  // The programmer window's file log: each entry's lines in the output box.
  void SetFileLog(bool on) { fileLog_ = on; }

 public slots:
  void Button27Click();  // "清屏"
  void CheckBoxLuaWordWrapClick();
  // Shared by the sixteen "执行" buttons of the command rows.
  void RunCommandLine();
  // The transfer jobs report into the output box.
  void ShowJobStage(const korvato::JobStage& stage);
  void ShowJobFinished(const korvato::JobFinished& finished);

 private:
  InstrumentLink* tcp_ = nullptr;
  std::array<QLineEdit*, kRows> notes_{};
  std::array<QLineEdit*, kRows> commands_{};
  QPlainTextEdit* out_ = nullptr;
  QLineEdit* path_ = nullptr;
  QPlainTextEdit* user1_ = nullptr;
  QPlainTextEdit* user2_ = nullptr;
  QCheckBox* wrap_ = nullptr;
  QCheckBox* clearFirst_ = nullptr;
  bool fileLog_ = true;
};

}  // namespace korvato
