#pragma once
// The calibration window's log lines for what the link reports: confirmed
// writes into the calibration registers, exception replies, and the report
// of a read-back calibration block.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace korvato {

struct CalibrationCopy;

// "写入成功. 06H指令, 寄存器0xC000 = 0x0001" / "写入成功. 10H指令, 寄存器0xBFFF";
// nothing for a register outside the calibration range.
std::optional<QString> WriteConfirmedLine(uint8_t function, uint16_t reg, uint16_t value);
QStringList CalibrationReportLines(const CalibrationCopy& copy);

}  // namespace korvato
