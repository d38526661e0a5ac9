#include "base/atomic_file.h"

#include <QSaveFile>

namespace korvato {

bool WriteFileAtomic(const QString& path, QByteArrayView bytes, QString* error) {
  QSaveFile file(path);
  const bool ok =
      file.open(QIODevice::WriteOnly) && file.write(bytes.data(), bytes.size()) == bytes.size() && file.commit();
  if (!ok) {
    if (error) *error = file.errorString();
    file.cancelWriting();
  }
  return ok;
}

}  // namespace korvato
