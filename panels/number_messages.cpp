#include "number_messages.h"

#include <QCoreApplication>

namespace korvato {

QString NotAnIntegerMessage(const QString& text) {
  return QCoreApplication::translate("korvato", "“%1”不是有效的整数值").arg(text);
}

QString NotANumberMessage(const QString& text) {
  return QCoreApplication::translate("korvato", "“%1”不是有效的浮点数值").arg(text);
}

}  // namespace korvato
