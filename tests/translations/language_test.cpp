// The language setting and the catalogues a run installs.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "translations/ui_language.h"

namespace korvato {
namespace {

// With "auto" the system's language decides, not its territory: Taiwan gives Chinese, while German
// and the C locale give English. An explicit setting overrides the system, and an unknown one such
// as "fr" falls back to it.
TEST(Language, SettingAndSystemLocale) {
  const QLocale chinese(QLocale::Chinese, QLocale::China), taiwan(QLocale::Chinese, QLocale::Taiwan),
      english(QLocale::English, QLocale::UnitedKingdom), german(QLocale::German), c = QLocale::c();
  const struct {
    const char* setting;
    QLocale system;
    UiLanguage want;
  } cases[] = {
      {"auto", chinese, UiLanguage::Chinese}, {"auto", taiwan, UiLanguage::Chinese},
      {"auto", english, UiLanguage::English}, {"auto", german, UiLanguage::English},
      {"auto", c, UiLanguage::English},       {"zh_CN", english, UiLanguage::Chinese},
      {"en", chinese, UiLanguage::English},   {"", chinese, UiLanguage::Chinese},
      {"EN", english, UiLanguage::English},   {"fr", chinese, UiLanguage::Chinese},
  };
  for (const auto& t : cases)
    EXPECT_EQ(ResolveLanguage(QString::fromLatin1(t.setting), t.system), t.want)
        << t.setting << " " << t.system.name().toStdString();
  // This check is stricter than ResolveLanguage, which still finds a language for "" and "EN".
  for (const char* s : {"auto", "zh_CN", "en"}) EXPECT_TRUE(IsLanguageSetting(QString::fromLatin1(s))) << s;
  for (const char* s : {"", "EN", "zh", "zh_TW", "english"})
    EXPECT_FALSE(IsLanguageSetting(QString::fromLatin1(s))) << s;
  // Round trip: the setting written for a language must resolve to that language with no locale
  // given.
  for (UiLanguage l : {UiLanguage::Chinese, UiLanguage::English}) EXPECT_EQ(ResolveLanguage(LanguageSetting(l)), l);
}

TEST(Language, CataloguesComeAndGoWithTheRun) {
  const char* source = "KORVATO多功能开发工具";
  {
    // The inner block ends the life of `en`, which must take its catalogue out again; the lookup
    // after the block expects the source text back.
    const Translation en(UiLanguage::English);
    ASSERT_TRUE(en.ok()) << "the embedded catalogue is missing";
    EXPECT_EQ(QCoreApplication::translate("korvato::TForm1", source),
              QStringLiteral("KORVATO Multi-function Development Tool"));
  }
  EXPECT_EQ(QCoreApplication::translate("korvato::TForm1", source), QString::fromUtf8(source));
  const Translation zh(UiLanguage::Chinese);
  EXPECT_TRUE(zh.ok());
  // The source text is itself Chinese, so under Chinese it comes back unchanged.
  EXPECT_EQ(QCoreApplication::translate("korvato::TForm1", source), QString::fromUtf8(source));
  // Qt's own buttons speak Chinese too (where Qt's catalogue is installed).
  if (zh.qtCatalogueLoaded()) {
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
  }
}

}  // namespace
}  // namespace korvato

int main(int argc, char** argv) {
  // Must exist before the tests run, because Qt installs translators into the application object.
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
