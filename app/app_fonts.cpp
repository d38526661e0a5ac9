#include "app_fonts.h"

#include <QFont>
#include <QStringList>

namespace korvato {

void InstallFontSubstitutes() {
  // Each list is tried in order for every character: Latin text keeps the
  // line height the window was laid out with, and Chinese comes from the
  // simplified-Chinese face (left to itself, fontconfig may pick the Japanese
  // one, whose glyph forms differ).
  const struct {
    const char* family;
    QStringList substitutes;
  } table[] = {
      {"Tahoma", {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")}},
      {"宋体", {QStringLiteral("Noto Serif CJK SC")}},
      // The Lua editors: Latin half the width of a Chinese character.
      {"新宋体", {QStringLiteral("Noto Sans Mono CJK SC")}},
  };
  for (const auto& s : table) QFont::insertSubstitutions(QString::fromUtf8(s.family), s.substitutes);
}

}  // namespace korvato
