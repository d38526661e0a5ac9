#pragma once
// "语言 / Language" under "帮助": the two languages, each named in itself, so
// that a user who cannot read the current one finds the other. A choice is
// kept in [Main] Language and takes effect at the next start.
#include <functional>

#include "translations/ui_language.h"

class QMenu;

namespace korvato {

// Adds the menu (objectName "MenuLanguage") to `help`; `chosen` runs with the
// language the user picks.
QMenu* AddLanguageMenu(QMenu* help, std::function<void(UiLanguage)> chosen);
// Ticks the item of `language`.
void ShowLanguageChoice(QMenu* menu, UiLanguage language);

}  // namespace korvato
