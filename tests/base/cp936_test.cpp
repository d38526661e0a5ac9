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

}  // namespace
}  // namespace korvato
