#include "lua/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace korvato {

std::string gbkToUtf8(std::string_view gbk) {
  QStringDecoder decoder("GBK");
  const QString text = decoder.decode(QByteArrayView(gbk.data(), qsizetype(gbk.size())));
  return text.toStdString();
}

std::string utf8ToGbk(std::string_view utf8) {
  QStringEncoder encoder("GBK");
  const QByteArray bytes = encoder.encode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
  return bytes.toStdString();
}

}  // namespace korvato
