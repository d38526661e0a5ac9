#pragma once
// The DAC output (waveform, DC voltage, DC current tabs) and the target
// supply box. The waveform block goes out at once; the DC values and the
// supply voltage go through the mailbox.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "link/instrument_blocks.h"
#include "panels/model/output_limits.h"

class QLabel;
class QLineEdit;
class QTabWidget;

namespace korvato {

struct AppSettings;

class LinkRequests;
class ValueBox;

class OutputsPanel : public QWidget {
  Q_OBJECT
 public:
  explicit OutputsPanel(QWidget* parent = nullptr);
  ~OutputsPanel() override;
  void SetLink(LinkRequests* requests) { tcp_ = requests; }
  // Start-up: the waveform boxes get their voltage-mode items.
  void FillWaveformBoxes();
  // The boxes' texts ([Outputs]); the output itself always starts off.
  void LoadSettings(const AppSettings& s);
  void SaveSettings(AppSettings& s) const;
  bool outputOn() const { return dacOn_ != 0; }

  // The preset values of the two DC tabs.
  static QList<int> VoltagePresets();
  static QList<int> CurrentPresets();

 public slots:
  void ButtonWaveStartClick() { WaveformSend(true); }
  void ButtonWaveStopClick() { WaveformSend(false); }
  void ButtonDacVoltClick();
  void ButtonDacCurrClick();
  // A value entered into the TVCC box (chosen, or typed then Enter or focus
  // loss).
  void ComboBoxTVCCSelect();

 private:
  QWidget* BuildWaveTab();
  QWidget* BuildDcTab(bool voltage);
  void WaveBoxEntered(ValueBox* box);
  // The waveform block with DAC_WAVE_ON = on; false when a box held no
  // usable number (the box was marked and nothing was sent).
  bool WaveformSend(bool on);
  // Reads every waveform box, marking the refused ones and clearing the
  // others; the block's values only when all hold usable ones.
  std::optional<WaveformSetup> ReadWaveform(bool on);
  void DcOutput(uint16_t reg, QLineEdit* edit, IntSpan span);
  std::optional<int> ReadBox(ValueBox* box, IntSpan span);
  // The waveform-type item the box's text names: an item's text, or its
  // number typed alone.
  std::optional<int> ReadWaveType();

  LinkRequests* tcp_ = nullptr;
  ValueBox* type_ = nullptr;
  ValueBox* vpp_ = nullptr;
  ValueBox* offset_ = nullptr;
  ValueBox* freq_ = nullptr;
  ValueBox* duty_ = nullptr;
  ValueBox* count_ = nullptr;
  QLabel* state_ = nullptr;
  QLineEdit* volt_ = nullptr;
  QLineEdit* curr_ = nullptr;
  ValueBox* tvcc_ = nullptr;
  int dacOn_ = 0;  // LabelDacState's tag: 1 while the waveform output is on
  // The last block the boxes gave: a stop goes out with it when a box holds
  // a text that is refused, since stopping must never fail.
  WaveformSetup lastValid_{};
};

}  // namespace korvato
