#pragma once
// "Lua小程序": the controls whose texts the settings keep (file path, the
// two editors, sixteen note and command rows, word wrap) and the output box.
// Running a command line sends it at once; file download and editor runs
// come with the Lua console.
#include <QWidget>
#include <array>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace korvato {

class TFormTcp;

class LuaPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRows = 16;
  explicit LuaPage(QWidget* parent = nullptr);
  void SetLink(TFormTcp* tcp) { tcp_ = tcp; }
  void AddOutputLine(const QString& text);

 public slots:
  void Button27Click();  // "清屏"
  void CheckBoxLuaWordWrapClick();
  // Shared by the sixteen "执行" buttons of the command rows.
  void RunCommandLine();

 private:
  TFormTcp* tcp_ = nullptr;
  std::array<QLineEdit*, kRows> notes_{};
  std::array<QLineEdit*, kRows> commands_{};
  QPlainTextEdit* out_ = nullptr;
  QCheckBox* wrap_ = nullptr;
  QCheckBox* clearFirst_ = nullptr;
};

}  // namespace korvato
