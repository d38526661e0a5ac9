/*
 * Builds the language menu from one table and later ticks the item that fits the setting.
 * AddLanguageMenu names each action from the table and ShowLanguageChoice finds it again by that
 * name, so the menu must have been built first.
 */
#include "language_menu.h"

#include <QActionGroup>
#include <QMenu>

namespace korvato {
namespace {

// The order matters: OwnName takes Chinese from index 1 and English from index 2.
constexpr struct {
  const char* setting;
  const char* objectName;
  const char* text;  // the language's own name, the same in every language
} kItems[] = {
    {kLanguageAuto, "ActionLanguageAuto", "自动 / Auto"},
    {kLanguageChinese, "ActionLanguageChinese", "简体中文"},
    {kLanguageEnglish, "ActionLanguageEnglish", "English"},
};

QString OwnName(UiLanguage language) {
  return QString::fromUtf8(language == UiLanguage::Chinese ? kItems[1].text : kItems[2].text);
}

}  // namespace

QMenu* AddLanguageMenu(QMenu* help, std::function<void(const QString& setting)> chosen) {
  // Not translated: both languages in one caption.
  QMenu* menu = help->addMenu(QStringLiteral("语言 / Language"));
  menu->setObjectName(QStringLiteral("MenuLanguage"));
  auto* group = new QActionGroup(menu);
  group->setExclusive(true);
  for (const auto& item : kItems) {
    QAction* a = menu->addAction(QString::fromUtf8(item.text));
    a->setObjectName(QLatin1String(item.objectName));
    a->setCheckable(true);
    group->addAction(a);
    // Qt emits triggered when the user picks an item but not on setChecked, so ticking one in
    // ShowLanguageChoice does not report a choice.
    QObject::connect(a, &QAction::triggered, menu,
                     [chosen, setting = QLatin1String(item.setting)] { chosen(setting); });
  }
  return menu;
}

void ShowLanguageChoice(QMenu* menu, const QString& setting, UiLanguage inUse) {
  // A setting that parses to no language counts as automatic. If the setting is Chinese but the
  // run is in English, neither of the first two cases below holds and English is ticked.
  const bool automatic = !ParseLanguage(setting);
  // "--lang" for one run: the language on the screen is the one ticked.
  const QString ticked = automatic && ResolveLanguage(setting) == inUse  ? QString::fromLatin1(kLanguageAuto)
                         : !automatic && ParseLanguage(setting) == inUse ? setting
                                                                         : LanguageSetting(inUse);
  for (const auto& item : kItems)
    if (auto* a = menu->findChild<QAction*>(QLatin1String(item.objectName))) {
      a->setChecked(ticked == QLatin1String(item.setting));
      // What "auto" means on this system.
      if (item.setting == kLanguageAuto)
        a->setText(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(item.text), OwnName(ResolveLanguage(setting))));
    }
}

}  // namespace korvato
