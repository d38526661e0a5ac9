#pragma once
// The measurement mode (ComboBoxDSO_Mode's item index) and the unit it gives
// each channel: CH1 reads milliamperes on the high-side current sensor, volts
// otherwise; CH2 always reads volts.
namespace korvato {

enum class DsoMode { Oscilloscope = 0, HighSideCurrent = 1, LowSpeedMultichannel = 2 };

inline const char* ChannelUnit(int mode, int channel) {
  return mode == int(DsoMode::HighSideCurrent) && channel == 0 ? "mA" : "V";
}

}  // namespace korvato
