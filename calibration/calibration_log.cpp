#include "calibration_log.h"

#include <QCoreApplication>

#include "link/calibration_block.h"
#include "link/frame.h"
#include "link/registers.h"

namespace korvato {

std::optional<QString> WriteConfirmedLine(uint8_t function, uint16_t reg, uint16_t value) {
  if (reg < kCalibLogFirst || reg > kCalibLogLast) return std::nullopt;
  auto hex = [](uint16_t v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); };
  if (function == kFnWriteRegister)
    return QCoreApplication::translate("korvato::TFormCalib", "写入成功. 06H指令, 寄存器0x%1 = 0x%2")
        .arg(hex(reg), hex(value));
  if (function == kFnWriteRegisters)
    return QCoreApplication::translate("korvato::TFormCalib", "写入成功. 10H指令, 寄存器0x%1").arg(hex(reg));
  return std::nullopt;
}

QStringList CalibrationReportLines(const CalibrationCopy& copy) {
  QStringList lines;
  for (const std::string& line : CalibrationReport(copy)) lines << QString::fromStdString(line);
  return lines;
}

}  // namespace korvato
