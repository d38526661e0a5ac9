/*
 * Builds the text lines of the calibration log: confirmed and failed writes, failed reads,
 * captured points and the full parameter report. The functions keep no state and only return text;
 * showing it is up to the caller. Where a result is optional, nothing means that no line is due,
 * either because there is nothing to report or because another line reports it.
 */
#include "calibration_log.h"

#include <QCoreApplication>

#include "calibration_points.h"
#include "link/frame.h"
#include "link/instrument_state.h"
#include "link/registers.h"

namespace korvato {
namespace {

// Looks the text up at the time of the call. It is found only if kCalibContext equals the context
// given in the QT_TRANSLATE_NOOP marks; otherwise the source text comes back unchanged.
QString Tr(const char* text) { return QCoreApplication::translate(kCalibContext, text); }

// Pads to four digits, so 0x1af gives "01AF"; the "0x" belongs to the messages and stays lower
// case.
QString Hex4(uint16_t v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

// The columns line up between rows only if `head` is twelve characters wide, as the report's heads
// are.
QString Values(const QString& head, const CalibRecord& r) {
  return head +
         QString::asprintf("%12.3f,%12.3f,%12.3f,%12.3f", double(r[0]), double(r[1]), double(r[2]), double(r[3]));
}

QString Words(const QString& head, const std::array<int16_t, 8>& w) {
  // Six places hold any int16_t, even -32768, so the columns cannot shift.
  return head + QString::asprintf("%6d,%6d,%6d,%6d,%6d,%6d,%6d,%6d", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

// Why a request did not go through; nothing when it did or when the
// exception line says it.
std::optional<QString> Reason(Outcome outcome) {
  switch (outcome) {
    case Outcome::TimedOut:
      return Tr(QT_TRANSLATE_NOOP("korvato::TFormCalib", "仪器无应答"));
    case Outcome::Replaced:
      return Tr(QT_TRANSLATE_NOOP("korvato::TFormCalib", "被其他命令替换, 未发送"));
    case Outcome::Cancelled:
      return Tr(QT_TRANSLATE_NOOP("korvato::TFormCalib", "已取消, 未发送"));
    case Outcome::LinkDown:
      return Tr(QT_TRANSLATE_NOOP("korvato::TFormCalib", "连接已断开"));
    // Listed rather than left to a default, so that a compiler can warn about an Outcome not
    // handled here.
    case Outcome::Answered:
    case Outcome::Exception:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<QString> ConfirmationLine(uint8_t function, uint16_t reg, uint16_t value) {
  if (function == kFnWriteRegister)
    return Tr(QT_TRANSLATE_NOOP("korvato::TFormCalib", "写入成功. 06H指令, 寄存器0x%1 = 0x%2"))
        .arg(Hex4(reg), Hex4(value));
  // The line for 10H names only the register; `value` is ignored.
  if (function == kFnWriteRegisters)
    return Tr(QT_TRANSLATE_NOOP("korvato::TFormCalib", "写入成功. 10H指令, 寄存器0x%1")).arg(Hex4(reg));
  return std::nullopt;
}

std::optional<QString> WriteConfirmedLine(uint8_t function, uint16_t reg, uint16_t value) {
  // Both bounds belong to the logged range, and only `reg` itself is tested.
  if (reg < kCalibLogFirst || reg > kCalibLogLast) return std::nullopt;
  return ConfirmationLine(function, reg, value);
}

QString PointLine(const CapturePoint& point, float x, float y) {
  // `point.line` is the untranslated text; its placeholders take x, then y, each rounded to three
  // decimals, so 1.23456 shows as 1.235.
  return Tr(point.line).arg(QString::asprintf("%0.3f", double(x)), QString::asprintf("%0.3f", double(y)));
}

QString CopyRangesLine() { return Tr(QT_TRANSLATE_NOOP("korvato::TFormCalib", "复制X1档位的校准参数到其他档位")); }

QStringList CalibrationReportLines(const CalibrationCopy& c) {
  QStringList out;
  out << QStringLiteral("-----------------------------------");
  out << Tr(QT_TRANSLATE_NOOP("korvato::TFormCalib", "读校准参数成功"));
  // Names the four values of a record in order: r[0] and r[1] are the first point's ADC and analog
  // values, r[2] and r[3] the second's.
  out << Tr(
      QT_TRANSLATE_NOOP("korvato::TFormCalib", "                x1(adc)      y1(模拟量)   x2(adc)      y2(模拟量)"));
  for (int ch = 1; ch <= 2; ++ch) {
    const auto& ranges = ch == 1 ? c.ch1 : c.ch2;
    // Ranges are numbered from 1 in the text: index 7 of channel 2 becomes "CH2_R8".
    for (int r = 0; r < 8; ++r) out << Values(QStringLiteral("CH%1_R%2    = ").arg(ch).arg(r + 1), ranges[r]);
    out << QString();
  }
  const QString cont = QStringLiteral("            ");  // twelve blanks
  out << Values(QStringLiteral("LoadVolt  = "), c.loadVolt);
  out << Values(QStringLiteral("LoadCurr1 = "), c.loadCurr1[0]) << Values(cont, c.loadCurr1[1]);
  out << Values(QStringLiteral("LoadCurr2 = "), c.loadCurr2[0]) << Values(cont, c.loadCurr2[1]);
  out << Values(QStringLiteral("TVCCVolt  = "), c.tvccVolt);
  out << Values(QStringLiteral("TVCCCurr  = "), c.tvccCurr[0]) << Values(QStringLiteral("          = "), c.tvccCurr[1]);
  out << QString();
  out << Values(QStringLiteral("TVCCSet   = "), c.tvccSet);
  out << QString();
  out << Words(QStringLiteral("Dac10V  = "), c.dac10V);
  out << Words(QStringLiteral("Dac20mA = "), c.dac20mA);
  out << QString();
  out << Values(QStringLiteral("NtcRes    = "), c.ntcRes[0]) << Values(cont, c.ntcRes[1]);
  out << QString();
  return out;
}

std::optional<QString> WriteFailedLine(uint16_t reg, Outcome outcome) {
  const auto reason = Reason(outcome);
  // Answered and Exception end here without a line.
  if (!reason) return std::nullopt;
  return Tr(QT_TRANSLATE_NOOP("korvato::TFormCalib", "写入失败. 寄存器0x%1, %2")).arg(Hex4(reg), *reason);
}

std::optional<QString> ReadFailedLine(Outcome outcome, bool blockArrived) {
  // An answer alone is not success for a read: without the whole block it gets its own line. With
  // the block, Reason finds nothing and no line results. For the other outcomes `blockArrived` has
  // no effect.
  if (outcome == Outcome::Answered && !blockArrived)
    return Tr(QT_TRANSLATE_NOOP("korvato::TFormCalib", "读校准参数失败, 回复不是完整的校准参数块"));
  const auto reason = Reason(outcome);
  if (!reason) return std::nullopt;
  return Tr(QT_TRANSLATE_NOOP("korvato::TFormCalib", "读校准参数失败, %1")).arg(*reason);
}

}  // namespace korvato
