#include "ui_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace korvato {
namespace {

QLocale LocaleOf(UiLanguage language) {
  return language == UiLanguage::Chinese ? QLocale(QLocale::Chinese, QLocale::China)
                                         : QLocale(QLocale::English, QLocale::UnitedStates);
}

// Qt's catalogue: where Debian installs it, else beside the program (a
// Windows folder as the deployment tool lays it out). "qt" pulls in the
// modules' catalogues (the serial port's errors too); "qtbase" where only
// that one is shipped.
bool LoadQtCatalogue(QTranslator& t, UiLanguage language) {
  const QLocale locale = LocaleOf(language);
  for (const QString& dir : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                             QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))})
    for (const char* name : {"qt", "qtbase"})
      if (t.load(locale, QLatin1String(name), QStringLiteral("_"), dir)) return true;
  return false;
}

}  // namespace

std::optional<UiLanguage> ParseLanguage(const QString& setting) {
  if (setting == QLatin1String(kLanguageChinese)) return UiLanguage::Chinese;
  if (setting == QLatin1String(kLanguageEnglish)) return UiLanguage::English;
  return std::nullopt;
}

bool IsLanguageSetting(const QString& setting) {
  return setting == QLatin1String(kLanguageAuto) || ParseLanguage(setting).has_value();
}

UiLanguage ResolveLanguage(const QString& setting, const QLocale& system) {
  if (auto chosen = ParseLanguage(setting)) return *chosen;
  return system.language() == QLocale::Chinese ? UiLanguage::Chinese : UiLanguage::English;
}

QString LanguageSetting(UiLanguage language) {
  return QLatin1String(language == UiLanguage::Chinese ? kLanguageChinese : kLanguageEnglish);
}

namespace {
UiLanguage activeLanguage = UiLanguage::Chinese;
}  // namespace

UiLanguage ActiveLanguage() { return activeLanguage; }

Translation::Translation(UiLanguage language, QtTexts qt) : language_(language) {
  activeLanguage = language;
  if (language == UiLanguage::English) {
    ok_ = ours_.load(QStringLiteral(":/i18n/korvato_en.qm"));
    if (ok_) oursInstalled_ = QCoreApplication::installTranslator(&ours_);
  }
  // English is Qt's own source language: there is no catalogue to load.
  qtLoaded_ = qt == QtTexts::Translated && language == UiLanguage::Chinese && LoadQtCatalogue(qt_, language);
  if (qtLoaded_) QCoreApplication::installTranslator(&qt_);
}

Translation::~Translation() {
  if (qtLoaded_) QCoreApplication::removeTranslator(&qt_);
  if (oursInstalled_) QCoreApplication::removeTranslator(&ours_);
}

}  // namespace korvato
