#include "lua/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace korvato {

std::string gbkToUtf8(std::string_view gbk) {
  QStringDecoder decoder("GBK");
  QString text = decoder.decode(QByteArrayView(gbk.data(), qsizetype(gbk.size())));
  // A first byte of a character at the very end waits in the decoder for
  // its second half and would vanish; a line feed, never part of a
  // character, brings it out as U+FFFD.
  text += decoder.decode(QByteArrayView("\n", 1));
  text.chop(1);
  return text.toStdString();
}

std::string utf8ToGbk(std::string_view utf8) {
  QStringEncoder encoder("GBK");
  const QByteArray bytes = encoder.encode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
  return bytes.toStdString();
}

}  // namespace korvato
