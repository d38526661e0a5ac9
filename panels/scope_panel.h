#pragma once
// The oscilloscope: chart Chart1 with the two channel traces, the capture
// set-up (rate, depth, trigger, ranges, channel enables), capture start and
// stop with run/stop/single and the keys, the automatic-refresh box that lets
// the worker poll, the vertical zoom of the chosen channel, the cursors and
// markers with their readouts, the measurements, spectrum and XY under the
// chart, and the exports of what it shows. A finished capture is drawn when
// the link hands it over.
#include <QElapsedTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "link/events.h"
#include "panels/model/scope_cursors.h"
#include "panels/model/scope_run.h"
#include "panels/model/trace_math.h"
#include "panels/model/vertical_zoom.h"
#include "scope_export.h"

class QCPAxis;
class QCPGraph;
class QCustomPlot;
class QTimer;
class QLabel;
class QPushButton;
class QScrollBar;
class QVBoxLayout;

namespace korvato {

struct AppSettings;

class ChartMouse;
class DecodePanel;
class InstrumentLink;
class ScopeChart;
class ScopeControls;
class ScopeToolBar;
class ScopeViews;

class ScopePanel : public QWidget {
  Q_OBJECT
 public:
  explicit ScopePanel(QWidget* parent = nullptr);
  // Draws each capture the link hands over.
  void SetLink(InstrumentLink* link);

  // Start-up: view centre 0, half-range 10, range item 0 in both groups.
  void ResetView();
  // Rate, depth, trigger, ranges, offsets and channels ([Scope]); a range
  // that comes back is sent as a click on it would.
  void LoadSettings(const AppSettings& s);
  void SaveSettings(AppSettings& s) const;
  // Start-up demonstration traces.
  void FillDemo();

  // The measurement mode and current range of the mode panel.
  void SetDsoMode(int mode) { mode_ = mode; }
  void ApplyMode(int mode, int currGain);
  void ApplyCurrentRange(int currGain);

  // Range set of one channel (0 or 1) as its group's click does.
  void RangeSet(int channel);
  void CaptureStart();
  // Unchecks "自动刷新波形"; true when it was checked (the device search
  // switches it off first).
  bool SwitchAutoReadOff();

  // A finished capture waits here until the timer TimerTCP draws it, at
  // most one draw a frame of the screen (the newest capture wins). The link
  // may start the next capture as soon as one is offered, except during a
  // single capture: then only once it is drawn. While the decoders work on
  // the capture shown, the next waits for them. TimerTCPTimer returns true
  // when it drew one.
  void OfferCapture(std::shared_ptr<const korvato::Capture> capture);
  bool TimerTCPTimer();
  bool capturePending() const { return pending_ != nullptr; }

  // The exports; each returns false (after a message box) when the file
  // cannot be written. The CSV needs a capture on screen.
  bool ExportCsv(const QString& path);
  // The chart at `size` pixels (its size on screen when empty), or as SVG.
  bool ExportPng(const QString& path, QSize size = {});
  bool ExportSvg(const QString& path);
  bool hasCapture() const { return shown_.capture != nullptr; }

  // Waveform files (scope_file.cpp). A capture opened is drawn as the
  // instrument's are, marked with its file name, until the next capture
  // arrives; 保存 writes the capture shown as a sigrok session, the export
  // takes the format from the extension (.sr, .csv, .png).
  bool OpenFile(const QString& path);
  bool SaveFile(const QString& path);
  bool Export(const QString& path);
  const QString& shownFile() const { return shownFile_; }

  // The mouse of Chart2 shares Chart1's cursor and marker handlers.
  ChartMouse* chartMouse() const { return mouse_; }
  DecodePanel* decodePanel() const { return decode_; }
  const ScopeCursors& cursors() const { return cursors_; }
  QCustomPlot* chart() const;
  // Rows shown under the chart, above the measurements: their widgets share
  // the chart's width, so rows drawn on its time axis line up with it.
  QVBoxLayout* rowsUnderChart() const { return underChart_; }
  // The capture on screen: its samples as drawn (empty: a channel not shown).
  const ShownCapture& shownCapture() const { return shown_; }
  RunState runState() const { return run_.state(); }

  static double HalfSpan(int rangeIndex);
  static int SampleRateHz(int index);

 signals:
  void calibrationRequested();    // "模拟量校准"
  void captureShown(bool shown);  // a capture is on screen: the CSV export can run
  // Each capture as it was drawn, after the chart shows it.
  void captureDrawn(const korvato::ShownCapture& shown);

 public slots:
  void Radio_CH1GainClick() { RangeSet(0); }
  void Radio_CH2GainClick() { RangeSet(1); }
  void ButtonStartDSOClick() { Run(trigModeIndex() == 2); }
  void ButtonStopDSOClick();
  void CH1_OffsetChange() { OffsetShift(0); }
  void CH2_OffsetChange() { OffsetShift(1); }
  void ComboBoxFreqSelect();
  void ComboBoxSampleSizeChange();
  void Button30Click();  // "高度+"
  void Button31Click();  // "高度-"
  void Button6Click();   // "原始大小"
  void Button5Click();   // "高度自适应"
  void LabelT1Click() { PickCursor(Cursor::T1); }
  void LabelT2Click() { PickCursor(Cursor::T2); }
  void LabelY1Click() { PickCursor(Cursor::Y1); }
  void LabelY2Click() { PickCursor(Cursor::Y2); }
  // Both charts: the mouse at `pixel` of `chart`.
  void ChartMouseMove(QCustomPlot* chart, QPointF pixel);
  void ChartMouseDown(QCustomPlot* chart, Qt::MouseButton button, QPointF pixel);
  // Menu "文件": ask for a file, then export.
  void ExportCsvClick();
  void OpenClick();
  void SaveClick();
  void ExportClick();
  // Run/stop, single and the keys as a scope is driven.
  void RunStopClick();
  void SingleClick();
  void StepTimeBase(int step);
  void StepRange(int step);
  void ChooseChannel(int channel);

 private:
  void ConnectControls();
  QWidget* BuildChartColumn();
  void PickCursor(Cursor c);
  ScopePoint PointAt(QCustomPlot* chart, QPointF pixel) const;
  std::optional<double> TraceAt(int channel, double timeUs) const;
  void ShowReadouts();
  void ShowTrigger();
  void PlaceTrigger();  // ShowTrigger without the replot
  void ShowMath();
  void SetLeftAxis(double lower, double upper);
  void ApplyZoom();
  void OffsetShift(int channel);
  // Draws one channel of a capture; returns the points drawn.
  size_t Refresh(int channel, const std::vector<float>& samples, uint32_t depth, double dtUs);
  QCPAxis* AxisOf(int channel) const;
  std::array<bool, 2> ChannelsOn() const;  // the enable boxes
  void Post(uint16_t reg, uint16_t value);
  void ShowWaveform(const Waveform& w);
  void MarkSource(const QString& file);
  void AfterDraw();
  std::optional<QSize> AskPngSize();
  void Run(bool single);
  void ShowStopped();
  void FollowAutoRead(bool on);
  int trigModeIndex() const;

  InstrumentLink* tcp_ = nullptr;
  ScopeChart* chart_ = nullptr;
  ScopeControls* controls_ = nullptr;  // the column beside the chart, its controls through its accessors
  ScopeToolBar* toolBar_ = nullptr;
  ScopeViews* views_ = nullptr;
  QVBoxLayout* underChart_ = nullptr;
  std::array<QScrollBar*, 2> offset_{};
  QTimer* drawTimer_ = nullptr;
  QElapsedTimer lastDraw_;
  ChartMouse* mouse_ = nullptr;
  DecodePanel* decode_ = nullptr;  // annotation rows and table under the chart
  int mode_ = 0;
  std::array<VerticalZoom, 2> zoom_;
  std::array<bool, 2> autoScale_{};  // "高度自适应": the axis follows each capture
  ScopeCursors cursors_;
  ScopeRun run_;
  std::pair<size_t, double> fittedTo_{};  // samples and rate the time axis last fitted
  std::optional<ScopePoint> lastPoint_;  // the mouse's last place over a chart
  std::shared_ptr<const Capture> pending_;
  bool pendingTaken_ = false;  // the link was told it may capture again
  ShownCapture shown_;
  QString lastExport_;
  QLabel* source_ = nullptr;  // the file shown, over the chart
  QString shownFile_;
};

}  // namespace korvato
