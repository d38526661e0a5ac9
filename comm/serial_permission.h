#pragma once
// A serial device this user may not open. On Linux the ports belong to the
// group dialout; the texts that report a failed open name the remedy.
#include <QFileInfo>
#include <QString>

namespace korvato {

// The command that adds the current user to the group (effective at the next login).
inline constexpr char kDialoutCommand[] = "sudo usermod -aG dialout $USER";

// True when the device exists but this user lacks read or write access.
inline bool SerialPortDenied(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && !(info.isReadable() && info.isWritable());
}

}  // namespace korvato
