#pragma once
// Every visible effect of the protocol core goes through this interface: the
// GUI implements it (on its own thread, through queued signals), tests record
// it. Texts are UTF-8, except Lua print text, which stays in the instrument's
// code page until the GUI converts it.
#include <cstdint>
#include <string>
#include <string_view>

namespace korvato {

// The log boxes of the windows.
enum class LogBox {
  MainMemo1,   // main window, settings page: Memo1
  MemoLuaOut,  // main window, Lua output box
  CalibMemo1,  // calibration window: Memo1
  ProgLog,     // programmer window log
};

struct FoundDevice;
struct CalibrationCopy;

class LinkSink {
 public:
  virtual ~LinkSink() = default;
  // A label of a window by its objectName ("LabelCH1_Volt", "LabelResult" …).
  virtual void SetLabel(std::string_view label, const std::string& text) {}
  virtual void Log(LogBox box, const std::string& text) {}
  // One finished line of instrument print text, still in code page 936.
  virtual void PrintLine(const std::string& cp936) {}
  // GPIO indicators: bit n of `live` paints ShapeXn, of `out` ShapeYn.
  virtual void GpioIndicators(uint16_t live, uint16_t out) {}
  // A search reply was added at `index`; `line` is the list line.
  virtual void FoundDeviceAdded(int index, const FoundDevice& device, const std::string& line) {}
  // The list's entry `index` is selected and its click handler runs.
  virtual void SelectFoundDevice(int index) {}
  virtual void CalibrationReceived(const CalibrationCopy& copy) {}
  // Progress bar of the transfer jobs (programmer window's ProgressBar1).
  virtual void Progress(int percent) {}
  // The measurement or raw-ADC block was decoded (values in InstrumentState).
  virtual void MeasurementsUpdated() {}
  virtual void RawAdcUpdated() {}
  // A whole capture cycle was read; the GUI takes the samples and then
  // clears the capture-complete flag.
  virtual void CaptureComplete() {}
};

}  // namespace korvato
