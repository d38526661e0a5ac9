#pragma once
// Code page 936 at the edges: the protocol core and the instrument speak
// bytes, the windows speak QString.
#include <QByteArray>
#include <QString>
#include <string>

namespace korvato {

QString FromCp936(const QByteArray& bytes);
QByteArray ToCp936(const QString& text);
inline QString FromCp936(const std::string& s) { return FromCp936(QByteArray::fromStdString(s)); }

}  // namespace korvato
