#pragma once
// How the USB link's serial port is set up, and why opening or closing it
// failed: what the settings page's dialog chooses and its message shows.
#include <QMetaType>
#include <QString>
#include <cstdint>

namespace korvato {

enum class SerialParity : uint8_t { None, Odd, Even, Mark, Space };

struct SerialFormat {
  int32_t baud = 2000000;  // the instrument's rate
  SerialParity parity = SerialParity::None;
  friend bool operator==(const SerialFormat&, const SerialFormat&) = default;
};

struct SerialFailure {
  enum class Kind : uint8_t {
    NotFound,    // no such port
    Permission,  // no access, or the port is held by another program
    Other,
  };
  QString port;
  bool opening = true;  // false: closing failed
  Kind kind = Kind::Other;
  QString reason;  // the system's own words
};

}  // namespace korvato

Q_DECLARE_METATYPE(korvato::SerialFailure)
