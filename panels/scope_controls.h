#pragma once
// The oscilloscope page's column beside the chart, laid out in two narrow
// columns: the capture set-up (rate, depth, trigger channel, mode, edge,
// level and position), the channel enables and automatic refresh, start,
// stop and calibration, the page's tool bar and the zoom buttons on the
// left; the ranges, couplings, the capture's statistics with the values
// under the mouse and at the markers, and the cursor readouts on the right.
// It builds and names the controls and says what was clicked; ScopePanel
// acts on them and fills the readouts.
#include <QWidget>
#include <array>
#include <cstdint>

#include "panels/model/scope_cursors.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QScrollBar;

namespace korvato {

class ScopeToolBar;

class ScopeControls : public QWidget {
  Q_OBJECT
 public:
  // The tool bar is the page's; it goes under the start buttons, its
  // "clear cursors" button beside the cursor readouts.
  ScopeControls(ScopeToolBar* toolBar, QWidget* parent);

  QComboBox* rate() const { return rate_; }
  QComboBox* depth() const { return depth_; }
  QComboBox* trigChan() const { return trigChan_; }
  QComboBox* trigMode() const { return trigMode_; }
  QComboBox* trigEdge() const { return trigEdge_; }
  QScrollBar* trigLevel() const { return trigLevel_; }
  QScrollBar* trigPos() const { return trigPos_; }
  QLabel* trigLevelLabel() const { return trigLevelLabel_; }
  QLabel* trigPosLabel() const { return trigPosLabel_; }
  QGroupBox* rangeBox(int channel) const { return rangeBox_[size_t(channel)]; }
  QButtonGroup* range(int channel) const { return range_[size_t(channel)]; }
  QCheckBox* enable(int channel) const { return enable_[size_t(channel)]; }
  QCheckBox* autoRead() const { return autoRead_; }
  // The capture's minimum, maximum and difference of a channel (k 0 … 2).
  QLabel* stat(int channel, int k) const { return stats_[size_t(channel)][size_t(k)]; }
  // A channel's value under the mouse and its difference at the markers.
  QLabel* now(int channel) const { return now_[size_t(channel)]; }
  QLabel* markerDiff(int channel) const { return diff_[size_t(channel)]; }
  QLabel* t1Now() const { return t1Now_; }
  QLabel* t2Now() const { return t2Now_; }
  QLabel* t2t1Diff() const { return t2t1Diff_; }
  QLabel* t2t1Freq() const { return t2t1Freq_; }

 signals:
  void startClicked();
  void stopClicked();
  void calibrationClicked();
  void rangeClicked(int channel);
  void couplingClicked(uint16_t reg, uint16_t value);  // a write of the coupling register
  void tallerClicked();      // "高度+"
  void shorterClicked();     // "高度-"
  void originalClicked();    // "原始大小"
  void fitHeightClicked();   // "高度自适应"
  void cursorPicked(Cursor cursor);  // its caption was clicked

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildSetup();
  QGroupBox* BuildRangeGroup(int channel);
  QLayout* BuildCouplings();
  QWidget* BuildZoomButtons();
  QLayout* BuildStatistics();
  QWidget* BuildMarkerReadouts(ScopeToolBar* toolBar);
  QComboBox* AddCombo(const char* name, const QStringList& items, int selected);

  QComboBox* rate_ = nullptr;
  QComboBox* depth_ = nullptr;
  QComboBox* trigChan_ = nullptr;
  QComboBox* trigMode_ = nullptr;
  QComboBox* trigEdge_ = nullptr;
  QScrollBar* trigLevel_ = nullptr;
  QScrollBar* trigPos_ = nullptr;
  QLabel* trigLevelLabel_ = nullptr;
  QLabel* trigPosLabel_ = nullptr;
  std::array<QGroupBox*, 2> rangeBox_{};
  std::array<QButtonGroup*, 2> range_{};
  std::array<QCheckBox*, 2> enable_{};
  QCheckBox* autoRead_ = nullptr;
  std::array<std::array<QLabel*, 3>, 2> stats_{};
  std::array<QLabel*, 2> now_{};
  std::array<QLabel*, 2> diff_{};
  std::array<QLabel*, kCursorCount> cursorCaption_{};
  QLabel* t1Now_ = nullptr;
  QLabel* t2Now_ = nullptr;
  QLabel* t2t1Diff_ = nullptr;
  QLabel* t2t1Freq_ = nullptr;
};

}  // namespace korvato
