#pragma once
// The oscilloscope's own controls beside the capture set-up: run/stop,
// single, the time fit and the reference trace on one row, the math channel
// and the channel the vertical controls and keys act on on the next; what
// the capture is doing (shown over the chart) and clearing the cursors
// (beside their readouts) are placed by the page.
#include <QWidget>

#include "panels/model/scope_run.h"
#include "panels/model/trace_math.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

namespace korvato {

class ScopeToolBar : public QWidget {
  Q_OBJECT
 public:
  explicit ScopeToolBar(QWidget* parent = nullptr);

  void ShowRunState(RunState state);
  int channel() const;
  void SetChannel(int channel);
  MathOp math() const;
  void SetReferenceShown(bool shown);
  QLabel* stateLabel() const { return state_; }
  QPushButton* clearCursorsButton() const { return clearCursors_; }

 signals:
  void runStopClicked();
  void singleClicked();
  void fitTimeClicked();
  void clearCursorsClicked();
  void channelChosen(int channel);
  void mathChosen(MathOp op);
  void referenceClicked();  // freeze the traces, or clear the reference shown

 private:
  QPushButton* runStop_ = nullptr;
  QPushButton* reference_ = nullptr;
  QPushButton* clearCursors_ = nullptr;
  QLabel* state_ = nullptr;
  QButtonGroup* channel_ = nullptr;
  QComboBox* math_ = nullptr;
};

}  // namespace korvato
