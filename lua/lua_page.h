#pragma once
// "Lua小程序": Lua programs run on the instrument. The page opens a Lua file
// and downloads it (its shortcut markers fill the sixteen command rows),
// runs the two editors' text and the rows' commands there, and shows what
// the instrument prints: datagrams on the print port from the chosen
// instrument, and the serial print path of the link.
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "comm/print_listener.h"
#include "link/events.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace korvato {

class InstrumentLink;
class LuaOutputView;
struct AppSettings;

class LuaPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRows = 16;
  explicit LuaPage(QWidget* parent = nullptr);
  ~LuaPage() override;

  void SetLink(InstrumentLink* link);
  void LoadSettings(const AppSettings& s);
  void SaveSettings(AppSettings& s) const;
  // A line of the application's own in the output box (the desktop Lua
  // state, the clock synchronisation, the programmer window's file log).
  void AddOutputLine(const QString& text);
  // The programmer window's file log: each entry's lines in the output box.
  void SetFileLog(bool on) { fileLog_ = on; }
  // How "打开文件" asks for a file (tests answer in the user's place).
  using OpenDialog = std::function<QString(QWidget* parent)>;
  void SetOpenDialog(OpenDialog dialog) { openDialog_ = std::move(dialog); }
  // How "保存输出" asks for the file to write (tests answer for the user).
  void SetSaveDialog(OpenDialog dialog) { saveDialog_ = std::move(dialog); }
  quint16 PrintPort() const { return printPort_; }
  const PrintListener& Listener() const { return listener_; }

 signals:
  // "同步时钟": the settings page's handler does it.
  void ClockSyncRequested();
  // "脱机烧录器配置".
  void ProgrammerRequested();

 public slots:
  void Button32Click();           // "打开文件"
  void ButtonDownLuaFileClick();  // "下载Lua程序"
  void Button37Click();           // the first editor's "执行"
  void Button63Click();           // the second editor's "执行"
  // The command rows' "执行", rows 1 … 16.
  void Button8Click() { RunCommand(0); }
  void ButtonDoLua2Click() { RunCommand(1); }
  void Button10Click() { RunCommand(2); }
  void Button11Click() { RunCommand(3); }
  void Button12Click() { RunCommand(4); }
  void Button13Click() { RunCommand(5); }
  void Button25Click() { RunCommand(6); }
  void Button26Click() { RunCommand(7); }
  void Button28Click() { RunCommand(8); }
  void Button33Click() { RunCommand(9); }
  void Button35Click() { RunCommand(10); }
  void Button36Click() { RunCommand(11); }
  void Button38Click() { RunCommand(12); }
  void Button39Click() { RunCommand(13); }
  void Button40Click() { RunCommand(14); }
  void Button41Click() { RunCommand(15); }
  void Button27Click();          // "清屏"
  void ButtonSaveLuaOutClick();  // "保存输出": the output box into a UTF-8 text file
  void CheckBoxUDP777Click();
  void CheckBoxLuaWordWrapClick();
  void Button64Click() { emit ProgrammerRequested(); }
  void ButtonSetClockClick() { emit ClockSyncRequested(); }
  // The transfer jobs report into the output box.
  // A job's lines for the output box.
  void ShowJobEvent(const korvato::LinkEvent& event);

 private:
  // The file whole, or nothing after saying why.
  std::optional<QByteArray> ReadFile(const QString& path, std::size_t limit, const QString& tooLarge);
  void RunCommand(int row);
  void RunText(const QPlainTextEdit* editor);
  void PostImage(const QByteArray& image, uint16_t kind);
  void FillRows(const QByteArray& cp936);
  void OpenListener();
  void CloseListener();
  void ListenerFailed();
  void InstrumentChosen(const QString& address);
  void ShowStrangers(quint64 count, const QHostAddress& sender);

  InstrumentLink* link_ = nullptr;
  std::array<QLineEdit*, kRows> notes_{};
  std::array<QLineEdit*, kRows> commands_{};
  QPlainTextEdit* out_ = nullptr;
  QPlainTextEdit* memoLua_ = nullptr;
  QLineEdit* path_ = nullptr;
  QPlainTextEdit* user1_ = nullptr;
  QPlainTextEdit* user2_ = nullptr;
  QCheckBox* wrap_ = nullptr;
  QCheckBox* clearFirst_ = nullptr;
  QCheckBox* udp_ = nullptr;
  std::unique_ptr<LuaOutputView> view_;
  PrintListener listener_;
  quint16 printPort_ = kPrintPort;
  bool fileLog_ = true;
  OpenDialog openDialog_;
  OpenDialog saveDialog_;
};

}  // namespace korvato
