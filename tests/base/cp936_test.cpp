#include "base/cp936.h"

#include <gtest/gtest.h>

namespace korvato {
namespace {

TEST(Cp936, RoundTripInBothForms) {
  const QString text = QStringLiteral("测试SWD接口");
  EXPECT_EQ(FromCp936(ToCp936(text)), text);
  EXPECT_EQ(ToCp936(QStringLiteral("测试")), QByteArray("\xB2\xE2\xCA\xD4"));
  EXPECT_EQ(Utf8ToCp936("测试"), "\xB2\xE2\xCA\xD4");
  EXPECT_EQ(Cp936ToUtf8("\xB2\xE2\xCA\xD4"), "测试");
}

TEST(Cp936, AHalfCharacterAtTheEndShowsAsReplacement) {
  // The last byte is the first half of a character: it shows, not vanishes.
  QByteArray cut = ToCp936(QStringLiteral("ab测"));
  cut.chop(1);
  EXPECT_EQ(FromCp936(cut), QStringLiteral("ab") + QChar(0xFFFD));
  EXPECT_EQ(Cp936ToUtf8(cut.toStdString()), "ab\uFFFD");
  EXPECT_EQ(Cp936ToUtf8("\xB2"), "\uFFFD");
}

TEST(Cp936, CharactersOutsideTheCodePageBecomeQuestionMarks) { EXPECT_EQ(Utf8ToCp936("a\U0001F600b"), "a?b"); }

TEST(Cp936, FilesAreUtf8WhenTheyAreValidUtf8ElseCodePage936) {
  const struct {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"plain", QStringLiteral("plain")},
      {"\xE6\xB5\x8B\xE8\xAF\x95", QStringLiteral("测试")},
      {"\xEF\xBB\xBF[Main]", QStringLiteral("[Main]")},  // byte-order mark
      {"\xB2\xE2\xCA\xD4", QStringLiteral("测试")},
      // The first two bytes of a UTF-8 character at the end are a code page
      // 936 character, not UTF-8 waiting for more.
      {"a=\xE4\xB8", QStringLiteral("a=涓")},
      {"a=\xB2", QStringLiteral("a=") + QChar(0xFFFD)},
      {"", QString()},
  };
  for (const auto& c : cases) EXPECT_EQ(FromUtf8OrCp936(c.bytes), c.text) << c.bytes.toHex().constData();
}

}  // namespace
}  // namespace korvato
