// The calibration records without widgets: register words, the copy to the
// other ranges, the fill texts, the log's lines and the [Calib] setting.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <cmath>

#include "base/app_settings.h"
#include "calibration/calibration_log.h"
#include "calibration/calibration_points.h"
#include "calibration/calibration_records.h"
#include "sim_block.h"

namespace korvato::testing {
namespace {

// A float takes two registers, high half first, and x goes before y. 1.26f has the bit pattern
// 0x3FA147AE, so as y it becomes 0x3FA1 in the third register and 0x47AE in the fourth.
TEST(CalibrationRecords, PointWordsAreTheFloatsHalvesXFirst) {
  const struct {
    float x, y;
    std::array<uint16_t, 4> words;
  } cases[] = {{123.5f, 0.0f, {0x42F7, 0x0000, 0x0000, 0x0000}},
               {-1.0f, 10.0f, {0xBF80, 0x0000, 0x4120, 0x0000}},
               {0.0f, 1.26f, {0x0000, 0x0000, 0x3FA1, 0x47AE}}};
  for (const auto& c : cases) EXPECT_EQ(PointWords(c.x, c.y), c.words) << c.x << " " << c.y;
}

// The fraction is dropped before the range is judged: -32768.9 becomes -32768 and still fits as
// 0x8000, while 32768 does not. Negative values are stored in two's complement, so -3.7 becomes
// -3, which is 0xFFFD. NaN and infinity give no word.
TEST(CalibrationRecords, DacWordsAreTruncatedTowardZeroAndMustFitSixteenBits) {
  const struct {
    double value;
    std::optional<uint16_t> word;
  } cases[] = {{1002.9, 1002}, {500, 500},   {-3.7, 0xFFFD}, {-0.5, 0}, {32767.9, 32767}, {-32768.9, 0x8000},
               {32768, {}},    {-32769, {}}, {70000, {}},    {NAN, {}}, {INFINITY, {}}};
  for (const auto& c : cases) EXPECT_EQ(DacWord(c.value), c.word) << c.value;
}

// Only the y values are scaled; the raw x values are repeated as they are. Index r holds y of the
// first range divided by 2 to the power r, so 10 becomes 10 / 32 = 0.3125 at index 5 and 10 / 128
// = 0.078125 at index 7. These quotients are exact in binary, which is why plain equality works.
TEST(CalibrationRecords, CopyHalvesTheTrueValuesRangeByRangeAndWritesBothChannels) {
  CalibrationCopy copy;
  copy.ch1[0] = {100, 0, 30000, 10};
  copy.ch2[0] = {-5, 3, 7, -4};
  copy.ch1[5] = {1, 1, 1, 1};  // overwritten
  copy.loadVolt = {9, 9, 9, 9};
  CopyToOtherRanges(copy);
  EXPECT_EQ(copy.ch1[0], (CalibRecord{100, 0, 30000, 10}));
  EXPECT_EQ(copy.ch1[1], (CalibRecord{100, 0, 30000, 5}));
  EXPECT_EQ(copy.ch1[5], (CalibRecord{100, 0, 30000, 0.3125f}));
  EXPECT_EQ(copy.ch1[7], (CalibRecord{100, 0, 30000, 0.078125f}));
  EXPECT_EQ(copy.ch2[2], (CalibRecord{-5, 0.75f, 7, -1}));
  EXPECT_EQ(copy.ch2[7], (CalibRecord{-5, 3.0f / 128, 7, -4.0f / 128}));
  // A record outside the two channels must come through unchanged.
  EXPECT_EQ(copy.loadVolt, (CalibRecord{9, 9, 9, 9}));

  const auto words = ChannelRangeWords(copy);
  ASSERT_EQ(words.size(), kChannelRangeRegisters);
  // Joins two registers back into a float, high half first. A record takes 8 registers with x1,
  // y1, x2, y2 at +0, +2, +4, +6, and a channel takes 64. CH2_R3 y1 is therefore at 64 + 2 * 8 + 2
  // = 82.
  auto floatAt = [&](size_t reg) { return std::bit_cast<float>(uint32_t(words[reg]) << 16 | words[reg + 1]); };
  EXPECT_EQ(floatAt(0), 100.0f);           // CH1_R1 x1
  EXPECT_EQ(floatAt(8 + 6), 5.0f);         // CH1_R2 y2
  EXPECT_EQ(floatAt(56 + 6), 0.078125f);   // CH1_R8 y2
  EXPECT_EQ(floatAt(64), -5.0f);           // CH2_R1 x1
  EXPECT_EQ(floatAt(64 + 16 + 2), 0.75f);  // CH2_R3 y1
}

TEST(CalibrationRecords, FillTextsBeforeAnyReadBackAreZeros) {
  const auto texts = FillTexts(CalibrationCopy{}, QLocale::c());
  ASSERT_EQ(texts.size(), 24u + 4u + 16u);
  for (const EditText& t : texts) {
    const QString name = QString::fromLatin1(t.edit);
    // The DAC edits and the TVCC codes are integers, the others have three decimals. The
    // underscore in the second prefix matters: it keeps EditTVCCVolt1 and EditTVCCCurr_X1 out of
    // the integer case.
    const char* want =
        name.startsWith(QLatin1String("EditDAC")) || name.startsWith(QLatin1String("EditTVCC_X")) ? "0" : "0.000";
    EXPECT_EQ(t.text, QString::fromLatin1(want)) << t.edit;
  }
}

// An input edit shows the true value y even where its name says X: EditCH1Volt_X1 gets y1 = 2.5,
// not x1 = 1. Inputs with two records go on counting, so loadCurr2[1] fills points 3 and 4. TVCC
// codes are rounded, 36.6 to 37, and the DAC arrays alternate X and Y, which puts dac10V[7] in
// EditDACVolt_Y4.
TEST(CalibrationRecords, FillTextsTakeTheTrueValuesAndTheOutputRecords) {
  CalibrationCopy c;
  c.ch1[0] = {1, 2.5f, 3, 10};
  c.loadCurr2[1] = {0, 600, 0, 1200.0004f};
  c.ntcRes[1] = {0, 10, 0, 100};
  c.tvccSet = {127.4f, 1.26f, 36.6f, 4.44f};
  c.dac10V = {500, 1002, 1500, 3010, 2500, 5020, 3500, -7031};
  c.dac20mA[1] = 20000;
  QHash<QString, QString> got;
  for (const EditText& t : FillTexts(c, QLocale::c())) got.insert(QString::fromLatin1(t.edit), t.text);
  const struct {
    const char* edit;
    const char* text;
  } cases[] = {{"EditCH1Volt_X1", "2.500"},      {"EditCH1Volt_X2", "10.000"}, {"EditLoadCurr2_X3", "600.000"},
               {"EditLoadCurr2_X4", "1200.000"}, {"EditNTCRes3", "10.000"},    {"EditNTCRes4", "100.000"},
               {"EditTVCC_X1", "127"},           {"EditTVCC_Y1", "1.260"},     {"EditTVCC_X2", "37"},
               {"EditTVCC_Y2", "4.440"},         {"EditDACVolt_Y1", "1002"},   {"EditDACVolt_Y4", "-7031"},
               {"EditDACCurr_Y1", "20000"},      {"EditDACCurr_X1", "0"}};
  for (const auto& k : cases) EXPECT_EQ(got.value(QString::fromLatin1(k.edit)), QString::fromUtf8(k.text)) << k.edit;
  // The user's decimal separator, no group separator.
  for (const EditText& t : FillTexts(c, QLocale(QLocale::German)))
    if (QString::fromLatin1(t.edit) == QLatin1String("EditLoadCurr2_X4")) {
      EXPECT_EQ(t.text, QStringLiteral("1200,000"));
    }
}

// The lines cover registers 0xBFFF to 0xC0DF and the functions 06H and 10H; both ends of the range
// are tried along with their neighbours. Only a single write prints its value. The NTC points from
// 0xC0E0 on get no line here, so the window has to report those itself.
TEST(CalibrationLog, WritesUpToC0DFAreConfirmed) {
  const struct {
    uint8_t function;
    uint16_t reg, value;
    const char* line;
  } cases[] = {{0x06, 0xBFFF, 0x0001, "写入成功. 06H指令, 寄存器0xBFFF = 0x0001"},
               {0x06, 0xBFFF, 0x5AA5, "写入成功. 06H指令, 寄存器0xBFFF = 0x5AA5"},
               {0x10, 0xC088, 4, "写入成功. 10H指令, 寄存器0xC088"},
               {0x10, 0xC0DF, 1, "写入成功. 10H指令, 寄存器0xC0DF"},
               {0x10, 0xC0E0, 4, nullptr},
               {0x06, 0xBFFE, 1, nullptr},
               {0x06, 0x0084, 127, nullptr},
               {0x03, 0xC000, 1, nullptr}};
  for (const auto& c : cases) {
    const auto line = WriteConfirmedLine(c.function, c.reg, c.value);
    EXPECT_EQ(line, c.line ? std::optional(QString::fromUtf8(c.line)) : std::nullopt) << std::hex << c.reg;
  }
}

TEST(CalibrationLog, AReadBackOfTheSimulatorsBlockPrintsTheGoldenText) {
  // Joining puts breaks between the lines only, so the final one is added to match the golden
  // text, which ends with a line break.
  EXPECT_EQ(CalibrationReportLines(SimDefaultBlock()).join(QLatin1Char('\n')) + QLatin1Char('\n'), GoldenReport());
}

// The number after x and y is the number of the point, so the last NTC point prints x4 and y4. A
// small negative reading keeps its sign when rounded: -0.0004 prints as -0.000.
TEST(CalibrationLog, PointLinesAndFailures) {
  EXPECT_EQ(PointLine(kCapturePoints[6], 123.5f, 0.0f), QStringLiteral("负载电流1校准点1: x1=123.500, y1=0.000"));
  EXPECT_EQ(PointLine(kCapturePoints[23], -0.0004f, 100.0f), QStringLiteral("NTC电阻准点4: x4=-0.000, y4=100.000"));
  EXPECT_EQ(WriteFailedLine(0xC088, Outcome::TimedOut), QStringLiteral("写入失败. 寄存器0xC088, 仪器无应答"));
  EXPECT_EQ(WriteFailedLine(0xBFFF, Outcome::Replaced),
            QStringLiteral("写入失败. 寄存器0xBFFF, 被其他命令替换, 未发送"));
  EXPECT_EQ(WriteFailedLine(0xC088, Outcome::Answered), std::nullopt);
  EXPECT_EQ(WriteFailedLine(0xC088, Outcome::Exception), std::nullopt);  // the exception line says it
  // The flag tells whether a complete block arrived. An answered read without one still counts as
  // failed, and only the pair of answer and block gives no line.
  EXPECT_EQ(ReadFailedLine(Outcome::Answered, true), std::nullopt);
  EXPECT_EQ(ReadFailedLine(Outcome::Answered, false), QStringLiteral("读校准参数失败, 回复不是完整的校准参数块"));
  EXPECT_EQ(ReadFailedLine(Outcome::LinkDown, false), QStringLiteral("读校准参数失败, 连接已断开"));
}

// The value is hexadecimal with or without a prefix in either case, and blanks around it are
// ignored. 0 and 1 are refused because the same register takes them as the close and open
// commands, which leaves 2 as the smallest guard. 10000 needs more than 16 bits.
TEST(CalibrationSettings, InitGuardIsHexadecimalAndNeverACommand) {
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("app.ini"));
  const struct {
    const char* value;
    std::optional<uint16_t> guard;
  } cases[] = {{"5AA5", 0x5AA5}, {"0x1234", 0x1234}, {" 0XbEeF ", 0xBEEF}, {"2", 2},      {"1", {}},
               {"0", {}},        {"10000", {}},      {"xyz", {}},          {"-5AA5", {}}, {"", {}}};
  for (const auto& c : cases) {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[Calib]\nInitGuard=") + c.value + "\n");
    // Closing flushes the text to disk before the settings are loaded from the same path.
    f.close();
    EXPECT_EQ(LoadAppSettings(ini).calibInitGuard, c.guard) << c.value;
  }
  AppSettings s;
  // A value with leading zeros shows that saving pads to four digits, and the last check that the
  // saved spelling loads back to the same number.
  s.calibInitGuard = 0x00A5;
  ASSERT_TRUE(SaveAppSettings(ini, s));
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray saved = f.readAll();
  EXPECT_TRUE(saved.contains("InitGuard = 0x00A5")) << saved.toStdString();
  EXPECT_EQ(LoadAppSettings(ini).calibInitGuard, 0x00A5);
}

}  // namespace
}  // namespace korvato::testing
