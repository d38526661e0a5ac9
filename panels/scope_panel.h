#pragma once
// The oscilloscope: chart Chart1 with the two channel traces, the capture
// set-up (rate, depth, trigger, ranges, channel enables), capture start and
// stop, and the automatic-refresh box that lets the worker poll.
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "link/events.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QCPAxis;
class QCPGraph;
class QCustomPlot;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace korvato {

class InstrumentLink;

class ScopePanel : public QWidget {
  Q_OBJECT
 public:
  explicit ScopePanel(QWidget* parent = nullptr);
  void SetLink(InstrumentLink* tcp) { tcp_ = tcp; }

  // Start-up: view centre 0, half-range 10, range item 0 in both groups.
  void ResetView();
  // Start-up demonstration traces.
  void FillDemo();

  // The measurement mode and current range of the mode panel.
  void SetDsoMode(int mode) { mode_ = mode; }
  void ApplyMode(int mode, int currGain);
  void ApplyCurrentRange(int currGain);

  // Range set of one channel (0 or 1) as its group's click does.
  void RangeSet(int channel);
  void CaptureStart();

  // A finished capture waits here until the 10 ms timer draws it; then the
  // link may start the next one. Returns true when it drew one.
  void OfferCapture(std::shared_ptr<const korvato::Capture> capture);
  bool TimerTCPTimer();
  bool capturePending() const { return pending_ != nullptr; }

  static double HalfSpan(int rangeIndex);
  static int SampleRateHz(int index);

 signals:
  void calibrationRequested();  // "模拟量校准"
  void capturePendingChanged(bool pending);

 public slots:
  void Radio_CH1GainClick() { RangeSet(0); }
  void Radio_CH2GainClick() { RangeSet(1); }
  void ButtonStartDSOClick() { CaptureStart(); }
  void ButtonStopDSOClick();
  void CH1_OffsetChange() { OffsetShift(0); }
  void CH2_OffsetChange() { OffsetShift(1); }
  void ComboBoxFreqSelect();
  void ComboBoxSampleSizeChange();

 private:
  QWidget* BuildControls();
  QGroupBox* BuildRangeGroup(int channel);
  QComboBox* AddCombo(QWidget* parent, const char* name, const QStringList& items, int selected);
  void OffsetShift(int channel);
  void Refresh(int channel, const std::vector<float>& samples);
  QCPAxis* AxisOf(int channel) const;
  void Post(uint16_t reg, uint16_t value);

  InstrumentLink* tcp_ = nullptr;
  QCustomPlot* chart_ = nullptr;
  std::array<QCPGraph*, 2> wave_{};
  std::array<QGroupBox*, 2> rangeBox_{};
  std::array<QButtonGroup*, 2> range_{};
  std::array<QScrollBar*, 2> offset_{};
  std::array<QCheckBox*, 2> enable_{};
  std::array<std::array<QLabel*, 3>, 2> stats_{};  // min, max, difference
  QComboBox* freq_ = nullptr;
  QComboBox* depth_ = nullptr;
  QComboBox* trigChan_ = nullptr;
  QComboBox* trigMode_ = nullptr;
  QComboBox* trigEdge_ = nullptr;
  QScrollBar* trigLevel_ = nullptr;
  QScrollBar* trigPos_ = nullptr;
  QLabel* trigLevelLabel_ = nullptr;
  QLabel* trigPosLabel_ = nullptr;
  QCheckBox* autoRead_ = nullptr;
  int mode_ = 0;
  float viewCentre_ = 0;
  float viewHalf_ = 10;
  std::shared_ptr<const Capture> pending_;
};

}  // namespace korvato
