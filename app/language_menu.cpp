#include "language_menu.h"

#include <QActionGroup>
#include <QMenu>

namespace korvato {
namespace {

constexpr struct {
  UiLanguage language;
  const char* objectName;
  const char* text;  // the language's own name, the same in every language
} kItems[] = {
    {UiLanguage::Chinese, "ActionLanguageChinese", "简体中文"},
    {UiLanguage::English, "ActionLanguageEnglish", "English"},
};

}  // namespace

QMenu* AddLanguageMenu(QMenu* help, std::function<void(UiLanguage)> chosen) {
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
    QObject::connect(a, &QAction::triggered, menu, [chosen, language = item.language] { chosen(language); });
  }
  return menu;
}

void ShowLanguageChoice(QMenu* menu, UiLanguage language) {
  for (const auto& item : kItems)
    if (auto* a = menu->findChild<QAction*>(QLatin1String(item.objectName))) a->setChecked(item.language == language);
}

}  // namespace korvato
