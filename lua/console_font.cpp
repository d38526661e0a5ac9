#include "lua/console_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace korvato {

QFont ConsoleFont() {
  // 新宋体 under its Chinese and its English name.
  for (const QString& family : {QStringLiteral("新宋体"), QStringLiteral("NSimSun"),
                                QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Sans Mono CJK")})
    if (QFontDatabase::hasFamily(family)) return QFont(family);
  return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

}  // namespace korvato
