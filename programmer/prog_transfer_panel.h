#pragma once
// The programmer window's instrument part: "传送到KORVATO" (the output folder
// into the instrument's file system), "终止传输", the file-log box, the
// progress bar and the transfer label, and "读数据到文件" with its address,
// offset and size boxes. It reaches the instrument through the link
// interface only.
#include <QWidget>
#include <functional>

#include "link/events.h"
#include "programmer/transfer_list.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace korvato {

class LinkEvents;
class LinkRequests;

class ProgTransferPanel : public QWidget {
  Q_OBJECT
 public:
  // `appDir` is the folder the file job maps to 0:/KORVATO; `outputFolder`
  // and `jobName` give the window's output folder and job name when
  // "传送到KORVATO" is pressed.
  ProgTransferPanel(const QString& appDir, std::function<QString()> outputFolder, std::function<QString()> jobName,
                    QWidget* parent = nullptr);
  void SetLink(const LinkEvents* events, LinkRequests* requests);

  bool FileLog() const;
  // Why a folder check or a job list refused, naming the folder or file;
  // empty when it did not.
  static QString Refusal(const TransferList& list);
  void SetReadAddress(const QString& text);

 signals:
  void FileLogChanged(bool on);
  // A line for the Lua output box, where the transfer's lines go.
  void OutputLine(const QString& text);
  // A line for the window's own log.
  void LogLine(const QString& text);

 public slots:
  void ButtonSendToKorvatoClick();
  void ButtonStopTransferClick();
  void ButtonReadToFileClick();

 private:
  // The lines of a job's event that go to this panel's boxes.
  void ShowJobEvent(const korvato::LinkEvent& event);

  QString appDir_;
  std::function<QString()> outputFolder_;
  std::function<QString()> jobName_;
  LinkRequests* link_ = nullptr;
  QCheckBox* fileLog_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* label_ = nullptr;
  QLineEdit* readAddr_ = nullptr;
  QLineEdit* readOffset_ = nullptr;
  QLineEdit* readSize_ = nullptr;
};

}  // namespace korvato
