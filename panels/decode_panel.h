#pragma once
// The protocol decoders of a chart's page: the line "解码" takes the specs
// (as the CLI's --decode, several separated by ';'), each capture shown is
// decoded on the panel's own thread, its annotations drawn as rows under
// the chart (DecodeRows) and listed in a table that exports as CSV.
#include <QWidget>
#include <atomic>
#include <memory>
#include <vector>

#include "decode/decode_run.h"
#include "link/events.h"

class QCustomPlot;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QThread;

namespace korvato {

class DataLabel;
class DecodeRows;
class DecodeTableModel;

class DecodePanel : public QWidget {
  Q_OBJECT
 public:
  // `channels`: how many the page's captures have (numbered from 1 in specs).
  DecodePanel(QCustomPlot* chart, int channels, QWidget* parent = nullptr);
  ~DecodePanel() override;

  // The decoders to run; false (with the reason on the panel) when a spec is
  // refused. An empty list stops decoding.
  bool SetSpecs(const QString& specs);
  bool active() const { return !specs_.empty(); }
  // A capture was handed over whose annotations are not on screen yet.
  bool busy() const { return active() && submitted_ > taken_; }

  // A capture shown on the chart: analog channels (turned into logic at
  // each spec's threshold) or logic traces, sample s at x0 + s × xPerSample
  // on the chart's time axis. Decoded in the background; the newest wins.
  void ShowAnalog(std::vector<std::vector<float>> channels, double rateHz, double x0, double xPerSample);
  void ShowLogic(std::vector<std::vector<uint8_t>> levels, double rateHz, double x0, double xPerSample);
  // The oscilloscope's capture, its channels as shown (a hidden one stays low).
  void ShowCapture(std::shared_ptr<const Capture> capture, bool ch1, bool ch2, double rateHz, double x0,
                   double xPerSample);

  const std::vector<decode::DecodeOutcome>& shown() const { return shown_; }
  DecodeRows* rows() const { return rows_; }
  QTableView* table() const { return table_; }
  bool ExportCsv(const QString& path, QString* error) const;

 protected:
  void showEvent(QShowEvent* event) override;

 signals:
  void decoded();  // the newest capture's annotations are on screen

 public slots:
  void ButtonDecodeClick();
  void ButtonDecodeExportClick();

 private:
  struct Job;
  void Submit(std::shared_ptr<Job> job);
  std::shared_ptr<Job> last_;  // what is on the chart, decoded again when the specs change
  void Take(uint64_t generation, std::vector<decode::DecodeOutcome> outcomes, double x0, double xPerSample);

  QLineEdit* edit_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* export_ = nullptr;
  DataLabel* status_ = nullptr;  // a refused spec or a decoder's complaint, cut to its place
  DecodeRows* rows_ = nullptr;
  QTableView* table_ = nullptr;
  DecodeTableModel* model_ = nullptr;
  QThread* thread_ = nullptr;
  QObject* worker_ = nullptr;  // lives on thread_
  int channels_;
  std::vector<decode::DecodeSpec> specs_;
  std::vector<decode::DecodeOutcome> shown_;
  std::atomic<uint64_t> generation_{0};
  uint64_t submitted_ = 0, taken_ = 0;  // generations of the newest job and the one shown
  bool waiting_ = false;                // last_ waits for the page to be shown
};

}  // namespace korvato
