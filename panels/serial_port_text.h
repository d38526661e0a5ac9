#pragma once
// The settings page's words for the serial port: the status line LabelPort,
// the parity names, the message of a failed open or close, and the port
// number the settings keep beside the port's name.
#include <QString>
#include <QStringList>
#include <optional>

#include "comm/serial_format.h"

namespace korvato {

// "无校验", "奇校验", "偶校验"; mark and space parity have no name.
QString ParityName(SerialParity parity);
// "当前串口已打开:/dev/ttyACM0 波特率: 2000000   奇偶校验: 无校验"
QString SerialStatusLine(bool open, const QString& port, const SerialFormat& format);
// The same line as its fields (port, baud rate, parity), where it may break.
QStringList SerialStatusFields(bool open, const QString& port, const SerialFormat& format);
// What the message box says; on Linux a refused port names the dialout group.
QString SerialFailureMessage(const SerialFailure& failure);
// The number SerialPortNo keeps for a port name: n of "COMn", n + 1 of
// "/dev/ttyACMn" (the names the number stands for); else nothing.
std::optional<int> SerialPortNumberOf(const QString& name);

}  // namespace korvato
