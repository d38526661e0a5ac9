#pragma once
// The DAC output (waveform, DC voltage, DC current tabs) and the target
// supply box. The waveform block goes out at once; the DC values and the
// supply voltage go through the mailbox.
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace korvato {

class InstrumentLink;

class OutputsPanel : public QWidget {
  Q_OBJECT
 public:
  explicit OutputsPanel(QWidget* parent = nullptr);
  void SetLink(InstrumentLink* tcp) { tcp_ = tcp; }
  // Start-up: the waveform boxes get their voltage-mode items.
  void FillWaveformBoxes();
  bool outputOn() const { return dacOn_ != 0; }

  // The preset values of the two DC tabs.
  static QList<int> VoltagePresets();
  static QList<int> CurrentPresets();

 public slots:
  void ButtonWaveStartClick() { WaveformSend(true); }
  void ButtonWaveStopClick() { WaveformSend(false); }
  void ButtonDacVoltClick();
  void ButtonDacCurrClick();
  void ComboBoxTVCCSelect();

 private:
  QWidget* BuildWaveTab();
  QWidget* BuildDcTab(bool voltage);
  void WaveBoxChanged();
  // The waveform block with DAC_WAVE_ON = on; false when a box held no
  // usable number (the message was shown and nothing was sent).
  bool WaveformSend(bool on);
  void DcOutput(uint16_t reg, QLineEdit* edit);
  std::optional<int> ReadBox(QComboBox* box, int lo, int hi);

  InstrumentLink* tcp_ = nullptr;
  QComboBox* type_ = nullptr;
  QComboBox* vpp_ = nullptr;
  QComboBox* offset_ = nullptr;
  QComboBox* freq_ = nullptr;
  QComboBox* duty_ = nullptr;
  QComboBox* count_ = nullptr;
  QLabel* state_ = nullptr;
  QLineEdit* volt_ = nullptr;
  QLineEdit* curr_ = nullptr;
  QComboBox* tvcc_ = nullptr;
  int dacOn_ = 0;      // LabelDacState's tag: 1 while the waveform output is on
  bool quiet_ = true;  // box changes made by the code itself send nothing
};

}  // namespace korvato
