#pragma once
// How the link reaches the instrument (interface, addresses, serial port)
// and what it is busy with. Its changes come as signals of LinkEvents.
#include <QString>
#include <QtGlobal>
#include <optional>

#include "link/events.h"
#include "link/instrument_state.h"
#include "serial_format.h"

namespace korvato {

// What ComboBoxCommPort's item index selects.
enum class Interface { Ethernet = 0, WiFi = 1, Usb = 2 };

class LinkConnection {
 public:
  virtual ~LinkConnection() = default;

  virtual void SetInterface(Interface i) = 0;
  virtual void SetInstrumentAddress(const QString& address) = 0;
  virtual void SetScanPort(quint16 port) = 0;
  virtual void SetBroadcastAddress(const QString& address) = 0;
  // Baud rate and parity of the next serial open (2 000 000, none at start).
  virtual void SetSerialFormat(const SerialFormat& format) = 0;
  virtual void OpenSerial(const QString& portName) = 0;
  virtual void CloseSerial() = 0;
  virtual void ReopenSerial() = 0;
  virtual bool serialOpen() const = 0;
  // The instrument address SetInstrumentAddress last got (what the print
  // listener takes datagrams from).
  virtual QString chosenInstrument() const = 0;

  virtual LinkActivity activity() const = 0;
  // The job running now, if any.
  virtual std::optional<JobKind> runningJob() const = 0;
  // Waveform reads that failed in a row (the connection watchdog's count).
  virtual int failureCount() const = 0;
};

}  // namespace korvato
