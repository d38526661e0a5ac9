#include "codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace korvato {

QString FromCp936(const QByteArray& bytes) {
  QStringDecoder dec("GBK");
  if (!dec.isValid()) return QString::fromLatin1(bytes);
  QString text = dec.decode(bytes);
  // A first byte of a character at the very end waits in the decoder for its
  // second half and would vanish; a line feed, never part of a character,
  // brings it out as U+FFFD.
  text += dec.decode(QByteArrayView("\n", 1));
  text.chop(1);
  return text;
}

QByteArray ToCp936(const QString& text) {
  QStringEncoder enc("GBK");
  if (!enc.isValid()) return text.toLatin1();
  return enc(text);
}

}  // namespace korvato
