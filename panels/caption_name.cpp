/*
 * Strips trailing full-width and ASCII colons, then trims whitespace at both ends.
 */
#include "caption_name.h"

namespace korvato {

QString CaptionName(const QString& caption) {
  QString name = caption;
  while (name.endsWith(QChar(0xFF1A)) || name.endsWith(QLatin1Char(':'))) name.chop(1);
  return name.trimmed();
}

}  // namespace korvato
