#pragma once
// The connection watchdog: keeps a USB link alive and sends the acquisition
// set-up again after a reconnect. One step per tick of TimerPowerOn; the
// tick interval follows the step.
namespace korvato {

// What the watchdog needs from the window and the link.
class WatchdogLink {
 public:
  virtual ~WatchdogLink() = default;
  virtual bool UsbSelected() const = 0;
  virtual bool UpgradeRunning() const = 0;
  // The instrument sits in its boot loader: it answers no capture.
  virtual bool InBootLoader() const = 0;
  // Closes and opens the serial port again; false when that failed at once.
  // The open may also complete later: SerialOpen() tells at the next tick.
  virtual bool ReopenSerial() = 0;
  virtual bool SerialOpen() const = 0;
  // Consecutive capture requests left unanswered.
  virtual int FailureCount() const = 0;
  virtual void SendRange(int channel) = 0;
  virtual void CaptureStart() = 0;
};

class ConnectionWatchdog {
 public:
  explicit ConnectionWatchdog(WatchdogLink& link) : link_(link) {}

  void Tick();
  int step() const { return step_; }
  int intervalMs() const { return interval_; }
  void Restart() {
    step_ = 0;
    interval_ = 100;
  }

 private:
  WatchdogLink& link_;
  int step_ = 0;  // TimerPowerOn's tag
  int interval_ = 100;
};

}  // namespace korvato
