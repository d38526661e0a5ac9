#pragma once
// The font of the Lua editors and the output box: fixed width, and Chinese
// must render. 新宋体 where it is installed, else a simplified-Chinese mono
// face, else the system's fixed font (the platform finds Chinese glyphs for
// it elsewhere).
#include <QFont>

namespace korvato {

QFont ConsoleFont();

}  // namespace korvato
