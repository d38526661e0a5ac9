#pragma once
// "模拟量校准": the calibration window, shown non-modal from the main window.
// Input points pair the latest raw reading with a typed true value; output
// groups set codes and write the measured values; the buttons above the log
// read, fill, open, close, and the third tab initialises the block. The
// records' arithmetic is calibration_records.*, the log's lines
// calibration_log.*, the controls' meaning calibration_points.*.
#include <QHash>
#include <QWidget>
#include <optional>

#include "comm/instrument_link.h"
#include "link/events.h"
#include "link/instrument_state.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace korvato {

class LinkEvents;
class LinkRequests;
struct AppSettings;
struct CapturePoint;
struct OutputGroup;

class TFormCalib : public QWidget {
  Q_OBJECT
 public:
  explicit TFormCalib(QWidget* parent = nullptr);
  void SetLink(const LinkEvents* events, LinkRequests* requests);
  void LoadSettings(const AppSettings& s);
  void SaveSettings(AppSettings& s) const;

  // The application's copy of the instrument's block: from the last
  // read-back, ranges 2 … 8 as "复制到其他量程" derived them.
  const CalibrationCopy& copy() const { return copy_; }
  uint16_t initGuard() const { return guard_; }

 public slots:
  void AppendLog(const QString& text);
  void ButtonClearClick();  // 清屏
  void Button12Click();     // 读校准参数
  void Button38Click();     // 填充到编辑框
  void Button17Click();     // 打开校准
  void Button20Click();     // 关闭校准
  void Button13Click();     // 初始化校准参数
  void Button10Click();     // 复制到其他量程
  // A point button of the input tab (index into kCapturePoints).
  void CapturePointClick(int point);
  // A "设置TVCC"/"设置DAC" button: group and point index of kOutputGroups.
  void SetOutputClick(int group, int point);
  // A "写入" button of the output tab.
  void WriteOutputClick(int group);

 protected:
  // Message boxes; tests answer them.
  virtual void ShowMessage(const QString& text);
  virtual bool Confirm(const QString& text);

 private:
  QWidget* BuildInputTab();
  QWidget* BuildOutputTab();
  QWidget* BuildInitTab();
  QLineEdit* AddEdit(QWidget* parent, const char* name, const char* initial, const QString& caption);
  QPushButton* AddButton(QWidget* parent, const char* name, const QString& text);

  // The edit's number, or nothing after a message naming the text and the
  // field.
  std::optional<double> ReadFloat(const char* edit);
  std::optional<uint16_t> ReadCode(const char* edit);
  std::optional<uint16_t> ReadDacWord(const char* edit);

  // In order: every point, code and command pressed reaches the instrument,
  // none replaced by the next one pressed while it waits.
  void Send(Request r, LinkRequests::Done done);
  void QueueWrite(uint16_t reg, uint16_t value);
  void QueueBlock(uint16_t reg, std::vector<uint16_t> values);
  // What the log says when the window's write at `reg` has ended.
  void WriteFinished(uint16_t reg, uint16_t value, const Completion& c);

  LinkRequests* tcp_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QHash<QString, QLineEdit*> edits_;
  QHash<QString, QString> editCaptions_;
  RawAdc raw_{};  // the latest raw readings the link decoded
  CalibrationCopy copy_{};
  uint16_t guard_;
  bool blockArrived_ = false;  // since the last read of the block was sent
};

}  // namespace korvato
