/*
 * Pins down which texts the number parsers accept and what they return, mostly through tables of
 * text and expected value. An empty optional means refused; the parsers differ in range, in
 * whether spaces may surround the number and in the notations they take.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

namespace korvato {
namespace {

TEST(Numbers, UnsignedAddressesWordsAndSizes) {
  const struct {
    const char* text;
    // The two columns part at 4294967296, which is 2^32: it fits 64 bits but no 32-bit address.
    std::optional<uint64_t> unsignedValue;
    std::optional<uint32_t> address;
  } cases[] = {
      {"0", 0, 0},
      {"4096", 4096, 4096},
      {"0x08000000", 0x08000000, 0x08000000},
      {"0XfF", 255, 255},
      {"0xFFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF},
      {"4294967296", 4294967296, std::nullopt},
      {"99999999999999999999999", std::nullopt, std::nullopt},
      {" 12\t", std::nullopt, 12},  // only an address may have spaces around
      {"", std::nullopt, std::nullopt},
      {"0x", std::nullopt, std::nullopt},
      {"0x0x1", std::nullopt, std::nullopt},
      {"+5", std::nullopt, std::nullopt},
      {"-5", std::nullopt, std::nullopt},
      {"1.5", std::nullopt, std::nullopt},
      {"12a", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseUnsigned(c.text), c.unsignedValue) << c.text;
    EXPECT_EQ(ParseAddress(c.text), c.address) << c.text;
  }
  EXPECT_EQ(ParseWord("1500"), 1500);
  EXPECT_EQ(ParseWord("0xFFFF"), 0xFFFF);
  // A negative word is taken as its 16-bit two's complement, so -1 gives 0xFFFF and the accepted
  // range runs from -32768 to 65535.
  EXPECT_EQ(ParseWord("-1"), 0xFFFF);
  EXPECT_EQ(ParseWord("-32768"), 0x8000);
  EXPECT_EQ(ParseWord("-32769"), std::nullopt);
  EXPECT_EQ(ParseWord("-0"), std::nullopt);
  EXPECT_EQ(ParseWord("65536"), std::nullopt);
  EXPECT_EQ(ParseWord("1.5"), std::nullopt);
  EXPECT_EQ(ParseSize("4096"), 4096u);
  // The suffix counts in powers of 1024, in either case: 64 * 1024 = 65536.
  EXPECT_EQ(ParseSize("64K"), 65536u);
  EXPECT_EQ(ParseSize("1m"), 1048576u);
  EXPECT_EQ(ParseSize("K"), std::nullopt);
  // The number is 2^41 + 1; times 1024 it is 2^51 + 1024, which cut to 32 bits would pass for
  // 1024.
  EXPECT_EQ(ParseSize("2199023255553K"), std::nullopt);  // past 2^40: no overflow
}

TEST(Numbers, LuaNumerals) {
  for (const char* yes : {"1", "-2.5", ".5", "5.", "1e3", "1E-3", " 0x1F ", "-0xab"})
    EXPECT_TRUE(IsNumberText(yes)) << yes;
  // The whole text must be one numeral, so "1;os.exit()" fails despite its leading digit.
  // Hexadecimal exponents and a leading plus are refused as well.
  for (const char* no : {"", "-", ".", "e3", "1e", "0x", "0x1G", "1.2.3", "1 2", "1;os.exit()", "0x1p4", "+1"})
    EXPECT_FALSE(IsNumberText(no)) << no;
}

TEST(Numbers, StrictAndTolerantReadsOfBoxes) {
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
               {"0x10", 0, 100, std::nullopt},
               {"99999999999", INT32_MIN, INT32_MAX, std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(StrictInt(QString::fromLatin1(c.text), c.lo, c.hi), c.strict) << c.text;
    // TolerantInt gives 0 wherever StrictInt refuses. It does not clamp: "101" within 0 to 100
    // becomes 0, not 100.
    EXPECT_EQ(TolerantInt(QString::fromLatin1(c.text), c.lo, c.hi), c.strict.value_or(0)) << c.text;
  }
  EXPECT_EQ(StrictFloat(QStringLiteral(" 3.3 ")), 3.3);
  EXPECT_FALSE(StrictFloat(QStringLiteral("3,3")));
  EXPECT_FALSE(StrictFloat(QStringLiteral("nan")));
  EXPECT_FALSE(StrictFloat(QStringLiteral("inf")));
}

TEST(Numbers, LocaleFloatTakesTheLocalesSeparatorAndThePoint) {
  const QLocale de(QLocale::German), en(QLocale::English);
  // The point is a decimal point in German too, so "1.234" is 1.234 and not 1234. Grouping is
  // refused in both locales, as "1.234,5" and "1,000" show.
  const struct {
    const QLocale* locale;
    const char* text;
    std::optional<double> value;
  } cases[] = {{&de, "1,26", 1.26}, {&de, " 10.0 ", 10.0}, {&de, "1.234", 1.234}, {&de, "1.234,5", {}},
               {&en, "4.44", 4.44}, {&en, "3,3", {}},      {&en, "1,000", {}},    {&en, "-1e-3", -0.001},
               {&en, "nan", {}},    {&de, "inf", {}},      {&en, "", {}},         {&en, "12a", {}}};
  for (const auto& c : cases)
    EXPECT_EQ(LocaleFloat(QString::fromLatin1(c.text), *c.locale), c.value)
        << c.text << " " << c.locale->name().toStdString();
}

}  // namespace
}  // namespace korvato
