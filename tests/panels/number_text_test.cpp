/*
 * Checks how typed text becomes a number: the strict readers give an empty optional for what they
 * refuse, the tolerant one gives 0.
 */
#include <gtest/gtest.h>

#include "panels/number_text.h"

namespace korvato {
namespace {

TEST(NumberText, StrictAndTolerantReads) {
  const struct {
    const char* text;
    int lo, hi;
    std::optional<int> strict;
  } cases[] = {{"12", 0, 100, 12},
               {" -7 ", -10, 10, -7},
               {"12a", 0, 100, std::nullopt},
               {"", 0, 100, std::nullopt},
               {"3.5", 0, 9, std::nullopt},
               {"101", 0, 100, std::nullopt},
               {"99999999999", INT32_MIN, INT32_MAX, std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(StrictInt(QString::fromLatin1(c.text), c.lo, c.hi), c.strict) << c.text;
    // Out of range also gives 0, not the nearest bound: "101" in 0 to 100 reads as 0, not 100.
    EXPECT_EQ(TolerantInt(QString::fromLatin1(c.text), c.lo, c.hi), c.strict.value_or(0)) << c.text;
  }
  EXPECT_EQ(StrictFloat(QStringLiteral("3.3")), 3.3);
  // The decimal sign is a point; a comma is refused.
  EXPECT_FALSE(StrictFloat(QStringLiteral("3,3")));
  EXPECT_FALSE(StrictFloat(QStringLiteral("nan")));
  EXPECT_TRUE(NotAnIntegerMessage(QStringLiteral("x1")).contains(QStringLiteral("x1")));
}

}  // namespace
}  // namespace korvato
