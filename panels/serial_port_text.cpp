/*
 * Words the state and failures of the serial port and maps port names to numbers.
 * SerialStatusFields makes the pieces of the status line and SerialStatusLine joins them, so both
 * forms always read alike. The functions keep no state between calls apart from the two compiled
 * patterns in SerialPortNumberOf.
 */
#include "serial_port_text.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "comm/serial_permission.h"

namespace korvato {
namespace {

// The context of these texts in the catalogue; lupdate reads every
// SerialPortText::tr("…") of this file.
class SerialPortText {
  Q_DECLARE_TR_FUNCTIONS(SerialPortText)
};

}  // namespace

QString ParityName(SerialParity parity) {
  switch (parity) {
    case SerialParity::None:
      return SerialPortText::tr("无校验");
    case SerialParity::Odd:
      return SerialPortText::tr("奇校验");
    case SerialParity::Even:
      return SerialPortText::tr("偶校验");
    case SerialParity::Mark:
    case SerialParity::Space:
      break;
  }
  // With mark or space parity the status line ends after its parity caption.
  return QString();
}

QStringList SerialStatusFields(bool open, const QString& port, const SerialFormat& format) {
  // The spacing between fields is part of the translated captions, so joining needs no separator.
  return {(open ? SerialPortText::tr("当前串口已打开:") : SerialPortText::tr("当前串口已关闭:")) + port,
          SerialPortText::tr(" 波特率: ") + QString::number(format.baud),
          SerialPortText::tr("   奇偶校验: ") + ParityName(format.parity)};
}

QString SerialStatusLine(bool open, const QString& port, const SerialFormat& format) {
  return SerialStatusFields(open, port, format).join(QString());
}

QString SerialFailureMessage(const SerialFailure& f) {
  // Passing both values in one arg call keeps a "%2" inside the port name from being replaced by
  // the reason.
  QString text = f.opening ? SerialPortText::tr("无法打开串口 %1：%2").arg(f.port, f.reason)
                           : SerialPortText::tr("关闭串口 %1 时出错：%2").arg(f.port, f.reason);
#ifdef Q_OS_LINUX
  if (f.kind == SerialFailure::Kind::Permission)
    text += QLatin1Char('\n') +
            SerialPortText::tr(
                "串口被其他程序占用，或当前用户无权访问串口。在 Linux 上，用户需要属于 dialout 组：%1，然后重新登录。")
                .arg(QLatin1String(kDialoutCommand));
#endif
  if (f.kind == SerialFailure::Kind::NotFound)
    text += QLatin1Char('\n') + SerialPortText::tr("找不到该串口，请检查USB线和端口名。");
  return text;
}

// "com3" gives 3, and "/dev/ttyACM0" gives 1, the same as COM1. Both patterns are anchored and
// take one to three digits, so COM1234 and /dev/ttyUSB0 give nothing and toInt cannot overflow.
std::optional<int> SerialPortNumberOf(const QString& name) {
  static const QRegularExpression com(QStringLiteral("^COM([0-9]{1,3})$"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression acm(QStringLiteral("^/dev/ttyACM([0-9]{1,3})$"));
  if (const auto m = com.match(name); m.hasMatch()) return m.captured(1).toInt();
  if (const auto m = acm.match(name); m.hasMatch()) return m.captured(1).toInt() + 1;
  return std::nullopt;
}

}  // namespace korvato
