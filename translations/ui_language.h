#pragma once
// Which language the windows speak, and the catalogues that make it so. The
// source texts are Chinese; English comes from translations/korvato_en.ts,
// embedded at build time. Qt's own catalogue (standard buttons, file
// dialogs) is loaded for the same language.
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <optional>

namespace korvato {

enum class UiLanguage { Chinese, English };

// The values of [Main] Language and of --lang.
inline constexpr char kLanguageAuto[] = "auto";
inline constexpr char kLanguageChinese[] = "zh_CN";
inline constexpr char kLanguageEnglish[] = "en";

// "zh_CN" or "en"; nothing for "auto" or any other text.
std::optional<UiLanguage> ParseLanguage(const QString& setting);
bool IsLanguageSetting(const QString& setting);  // auto, zh_CN or en
// A chosen language as it is; "auto" (or a text that is no setting):
// Chinese for a Chinese system locale, English otherwise.
UiLanguage ResolveLanguage(const QString& setting, const QLocale& system = QLocale::system());
QString LanguageSetting(UiLanguage language);
// The language the windows speak in this run: the last Translation's, else
// the source language.
UiLanguage ActiveLanguage();

// Installs the catalogues of `language` into the running application for
// as long as it lives. Nothing of ours is loaded for Chinese: it is the
// source language. Qt's own catalogue is for windows; a command line whose
// own lines stay English leaves it out (Qt's error texts are part of them).
class Translation {
 public:
  enum class QtTexts { Translated, English };
  explicit Translation(UiLanguage language, QtTexts qt = QtTexts::Translated);
  ~Translation();
  Translation(const Translation&) = delete;
  Translation& operator=(const Translation&) = delete;

  UiLanguage language() const { return language_; }
  // False when the embedded catalogue could not be loaded (a broken build).
  bool ok() const { return ok_; }
  bool qtCatalogueLoaded() const { return qtLoaded_; }

 private:
  UiLanguage language_;
  QTranslator ours_;
  QTranslator qt_;
  bool ok_ = true;
  bool oursInstalled_ = false;
  bool qtLoaded_ = false;
};

}  // namespace korvato
