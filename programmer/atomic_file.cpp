/*
 * Writes the bytes to a temporary file that replaces the target only on commit, so a failed write
 * leaves the old file.
 */
#include "programmer/atomic_file.h"

#include <QSaveFile>

namespace korvato {

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace korvato
