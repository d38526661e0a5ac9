#include <gtest/gtest.h>

#include "comm/codepage.h"

using namespace korvato;

TEST(CodePage, RoundTripAndAHalfCharacterAtTheEnd) {
  const QString text = QStringLiteral("测试SWD接口");
  EXPECT_EQ(FromCp936(ToCp936(text)), text);
  // The last byte is the first half of a character: it shows, not vanishes.
  QByteArray cut = ToCp936(QStringLiteral("ab测"));
  cut.chop(1);
  EXPECT_EQ(FromCp936(cut), QStringLiteral("ab") + QChar(0xFFFD));
}
