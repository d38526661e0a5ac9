#include "codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace korvato {

QString FromCp936(const QByteArray& bytes) {
  QStringDecoder dec("GBK");
  if (!dec.isValid()) return QString::fromLatin1(bytes);
  return dec(bytes);
}

QByteArray ToCp936(const QString& text) {
  QStringEncoder enc("GBK");
  if (!enc.isValid()) return text.toLatin1();
  return enc(text);
}

}  // namespace korvato
