#pragma once
// "测量模式：" and "电流量程：" below the chart. The mode reaches the
// instrument with the next capture start; the current range is written at
// once through the mailbox.
#include <QWidget>

class QComboBox;

namespace korvato {

class LinkRequests;

class ModePanel : public QWidget {
  Q_OBJECT
 public:
  explicit ModePanel(QWidget* parent = nullptr);
  void SetLink(LinkRequests* requests) { tcp_ = requests; }
  int mode() const;
  int currentRange() const;

 signals:
  // The oscilloscope applies these to its ranges and axes.
  void modeChanged(int mode, int currentRange);
  void currentRangeChanged(int currentRange);

 public slots:
  void ComboBoxDSO_ModeChange();
  void ComboBoxCurrGainChange();

 private:
  LinkRequests* tcp_ = nullptr;
  QComboBox* mode_ = nullptr;
  QComboBox* gain_ = nullptr;
};

}  // namespace korvato
