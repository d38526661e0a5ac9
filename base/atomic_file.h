#pragma once
// Files are replaced whole (QSaveFile): a crash or a full disk leaves the old
// file or the new one, never half of one.
#include <QByteArrayView>
#include <QString>

namespace korvato {

// False when the file cannot be written; `error`, when given, then says why.
bool WriteFileAtomic(const QString& path, QByteArrayView bytes, QString* error = nullptr);

}  // namespace korvato
