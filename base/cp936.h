#pragma once
// Code page 936 at the edges: the instrument, device files, device.csv and
// the files the Windows version writes speak it; the desktop code speaks
// UTF-8 (std::string) or QString.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace korvato {

// Bytes that are no character become U+FFFD, a first byte of a character at
// the very end included.
QString FromCp936(QByteArrayView bytes);
// Characters code page 936 cannot hold become '?'.
QByteArray ToCp936(const QString& text);
// Nothing when a character has no code there (or two texts would share
// one): names that must stay apart cannot take the '?'.
std::optional<QByteArray> ToCp936Exact(const QString& text);

// A text file as the Windows version or this one wrote it: UTF-8 when the
// bytes are valid UTF-8 (a byte-order mark dropped), else code page 936.
QString FromUtf8OrCp936(QByteArrayView bytes);

// The same for callers that keep UTF-8 in std::string.
std::string Cp936ToUtf8(std::string_view cp936);
std::string Utf8ToCp936(std::string_view utf8);
std::optional<std::string> Utf8ToCp936Exact(std::string_view utf8);

}  // namespace korvato
