#pragma once
// Under the oscilloscope's chart: the automatic measurements of each shown
// channel (a table, updated with every capture), its spectrum in dBV and the
// XY view of CH1 against CH2, one tab each. Only the tab in view is worked
// out, and only while the page is in sight, so a hidden spectrum costs a
// capture nothing.
#include <QTabWidget>
#include <array>
#include <span>

class QCustomPlot;
class QCPCurve;
class QTableWidget;

namespace korvato {

class ScopeViews : public QTabWidget {
  Q_OBJECT
 public:
  explicit ScopeViews(QWidget* parent = nullptr);

  // The samples drawn for each channel (empty: not shown) at `rateHz`;
  // `mode` gives CH1's unit.
  void Show(std::array<std::span<const float>, 2> channels, double rateHz, int mode);

  QTableWidget* table() const { return table_; }
  QCustomPlot* spectrum() const { return spectrum_; }
  QCustomPlot* xy() const { return xy_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowTable();
  void ShowSpectrum();
  void ShowXy();
  void ShowCurrent();

  QTableWidget* table_ = nullptr;
  QCustomPlot* spectrum_ = nullptr;
  QCustomPlot* xy_ = nullptr;
  QCPCurve* curve_ = nullptr;
  std::array<std::span<const float>, 2> channels_{};
  double rateHz_ = 0;
  int mode_ = 0;
  bool stale_ = false;  // the channels changed out of sight
};

}  // namespace korvato
