#pragma once
// "语言 / Language" under "帮助": "auto" and the two languages, each named in itself, so
// that a user who cannot read the current one finds the other. A choice is
// kept in [Main] Language and takes effect at the next start.
#include <functional>

#include "translations/ui_language.h"

class QMenu;

namespace korvato {

// Adds the menu (objectName "MenuLanguage") to `help`: "auto" and the two
// languages; `chosen` runs with the setting the user picks.
QMenu* AddLanguageMenu(QMenu* help, std::function<void(const QString& setting)> chosen);
// Ticks the item of the setting, or of the language in use when a start
// chose another for one run; "auto" names the language it stands for.
void ShowLanguageChoice(QMenu* menu, const QString& setting, UiLanguage inUse);

}  // namespace korvato
