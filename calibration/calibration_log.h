#pragma once
// The lines of the calibration log (Memo1): confirmed writes into the
// calibration registers, captured points, the report of a read-back block,
// and what became of a request of the window that did not go through.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "link/events.h"

namespace korvato {

struct CalibrationCopy;
struct CapturePoint;

// "写入成功. 06H指令, 寄存器0xC000 = 0x0001" / "写入成功. 10H指令, 寄存器0xBFFF";
// nothing for a register outside the range the log confirms.
std::optional<QString> WriteConfirmedLine(uint8_t function, uint16_t reg, uint16_t value);
// The same line for any register.
std::optional<QString> ConfirmationLine(uint8_t function, uint16_t reg, uint16_t value);

// The point's line with x and y, three decimals each.
QString PointLine(const CapturePoint& point, float x, float y);
QString CopyRangesLine();

QStringList CalibrationReportLines(const CalibrationCopy& copy);

// A write of the window at `reg` that was not carried out; nothing when it
// was answered, and for an exception reply, which has its own line.
std::optional<QString> WriteFailedLine(uint16_t reg, Outcome outcome);
// The read of the block: nothing when it was answered with the block
// (`blockArrived`), else why not.
std::optional<QString> ReadFailedLine(Outcome outcome, bool blockArrived);

}  // namespace korvato
