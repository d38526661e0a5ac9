#include "base/cp936.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace korvato {

QString FromCp936(QByteArrayView bytes) {
  QStringDecoder decoder("GBK");
  // A Qt built without ICU has no GBK; the bytes then at least show.
  if (!decoder.isValid()) return QString::fromLatin1(bytes);
  QString text = decoder.decode(bytes);
  // A first byte of a character at the very end waits in the decoder for its
  // second half and would vanish; a line feed, never part of a character,
  // brings it out as U+FFFD.
  text += decoder.decode(QByteArrayView("\n", 1));
  text.chop(1);
  return text;
}

QByteArray ToCp936(const QString& text) {
  QStringEncoder encoder("GBK");
  if (!encoder.isValid()) return text.toLatin1();
  return encoder.encode(text);
}

std::optional<QByteArray> ToCp936Exact(const QString& text) {
  QByteArray bytes = ToCp936(text);
  if (FromCp936(bytes) != text) return std::nullopt;
  return bytes;
}

QString FromUtf8OrCp936(QByteArrayView bytes) {
  // Stateless: a sequence cut off at the end is an error, not a wait for
  // more, so a code page 936 file ending in such bytes is not read as UTF-8.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  if (utf8.hasError()) return FromCp936(bytes);
  return text;
}

std::string Cp936ToUtf8(std::string_view cp936) {
  return FromCp936(QByteArrayView(cp936.data(), qsizetype(cp936.size()))).toStdString();
}

std::string Utf8ToCp936(std::string_view utf8) {
  return ToCp936(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))).toStdString();
}

std::optional<std::string> Utf8ToCp936Exact(std::string_view utf8) {
  const auto bytes = ToCp936Exact(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
  if (!bytes) return std::nullopt;
  return bytes->toStdString();
}

}  // namespace korvato
