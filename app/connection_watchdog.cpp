#include "connection_watchdog.h"

namespace korvato {

void ConnectionWatchdog::Tick() {
  // An upgrade owns the port: touching it would break the download. A boot
  // loader answers no capture: asking again and again only fills the log.
  if (link_.UpgradeRunning() || link_.InBootLoader()) return;
  switch (step_) {
    case 0:
      if (link_.UsbSelected() && link_.ReopenSerial()) step_ = 1;
      interval_ = 1000;
      break;
    case 1:
      // The port opens on the link thread: a port that did not open shows
      // here, a second later, and is tried again.
      if (!link_.SerialOpen()) {
        step_ = 0;
        interval_ = 1000;
        break;
      }
      link_.SendRange(0);
      interval_ = 100;
      step_ = 2;
      break;
    case 2:
      link_.SendRange(1);
      interval_ = 100;
      step_ = 3;
      break;
    case 3:
      link_.CaptureStart();
      interval_ = 100;
      step_ = 4;
      break;
    default:
      if (!link_.SerialOpen() || link_.FailureCount() >= 3) {
        step_ = 0;
        interval_ = 1000;
      }
      break;
  }
}

}  // namespace korvato
