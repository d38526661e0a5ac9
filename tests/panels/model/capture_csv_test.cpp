/*
 * Checks the CSV form of a scope capture in both directions. CaptureCsv turns samples and a rate
 * into text, WriteCaptureCsv puts such text into a file, and ReadCaptureCsv rebuilds a Waveform,
 * whose rate and mode have to come from the time column and the headers. Failures return false or
 * an empty optional and leave the reason in a QString.
 */
#include "panels/model/capture_csv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

namespace korvato {
namespace {

TEST(CaptureCsv, TheLayoutByteForByte) {
  const std::vector<float> ch1{0.0f, -1.25f, 3.3f, 13.799999f};
  // One sample shorter than ch1: with both channels given, the rows stop at the shorter one, so
  // those cases have three rows and 3.3 is the last CH1 value. The negative zero keeps its sign as
  // "-0".
  const std::vector<float> ch2{1e-7f, 0.1f, -0.0f};
  const struct {
    double rateHz;
    std::span<const float> ch1, ch2;
    // Only mode 1 changes a header, CH1 to mA; CH2 stays in volts, and mode 2 prints the same
    // header as mode 0.
    int mode;
    const char* csv;
  } cases[] = {
      {1e6, ch1, ch2, 0, "time_s,CH1_V,CH2_V\n0,0,1e-07\n1e-06,-1.25,0.1\n2e-06,3.3,-0\n"},
      // 0.2 µs steps read as written, not as sums of 0.2.
      {5e6, ch1, {}, 0, "time_s,CH1_V\n0,0\n2e-07,-1.25\n4e-07,3.3\n6e-07,13.799999\n"},
      {5e6, ch1, ch2, 1, "time_s,CH1_mA,CH2_V\n0,0,1e-07\n2e-07,-1.25,0.1\n4e-07,3.3,-0\n"},
      {100, {}, std::span(ch2).first(1), 1, "time_s,CH2_V\n0,1e-07\n"},
      {2e6, ch1, {}, 2, "time_s,CH1_V\n0,0\n5e-07,-1.25\n1e-06,3.3\n1.5e-06,13.799999\n"},
      {5e6, {}, {}, 0, "time_s\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(CaptureCsv(c.rateHz, c.ch1, c.ch2, c.mode), c.csv) << c.csv;
  // The last rows of the deepest capture at the fastest rate.
  const std::vector<float> deep(262144, 1.0f);
  // The last index is 262143, and 262143 / 5e6 = 0.0524286 s. Six significant digits would not do
  // at every depth and rate, but neighbouring rows must still differ by the 0.2 µs step.
  const std::string text = CaptureCsv(5e6, deep, {});
  EXPECT_TRUE(text.ends_with("\n0.052428,1\n0.0524282,1\n0.0524284,1\n0.0524286,1\n")) << text.substr(text.size() - 60);
}

TEST(CaptureCsv, WritesTheFileWholeOrSaysWhy) {
  QTemporaryDir dir;
  const std::vector<float> ch1{0.5f};
  ASSERT_TRUE(WriteCaptureCsv(dir.filePath("cap.csv"), 1e6, ch1, {}));
  QFile f(dir.filePath("cap.csv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("time_s,CH1_V\n0,0.5\n"));
  QString error;
  // The parent directory does not exist and is not created, so the write has to fail.
  EXPECT_FALSE(WriteCaptureCsv(dir.filePath("missing/cap.csv"), 1e6, ch1, {}, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(CaptureCsv, ReadsBackWhatItWrote) {
  for (const double rate : {100.0, 1e3, 1e6, 2e6, 5e6}) {
    Waveform w;
    w.rateHz = rate;
    for (int i = 0; i < 3000; ++i) w.ch1.push_back(float(i) * 0.001f - 1.3f);
    w.ch2 = {};
    // Mode 2 is left out because its CH1_V header reads the same as that of mode 0.
    for (const int mode : {0, 1}) {
      w.mode = mode;
      const std::string text = CaptureCsv(w);
      QString error;
      const auto back = ReadCaptureCsv(QByteArray(text.data(), qsizetype(text.size())), &error);
      ASSERT_TRUE(back) << error.toStdString();
      EXPECT_EQ(back->rateHz, rate);
      EXPECT_EQ(back->mode, mode);
      // Exact equality: the printed digits must parse back to the very same float.
      EXPECT_EQ(back->ch1, w.ch1);
      EXPECT_TRUE(back->ch2.empty());
    }
  }
  // Only CH2, with CRLF lines; and a file of the microsecond layout.
  const auto ch2 = ReadCaptureCsv("time_s,CH2_V\r\n0,1.5\r\n0.0002,-2\r\n");
  ASSERT_TRUE(ch2);
  EXPECT_TRUE(ch2->ch1.empty());
  EXPECT_EQ(ch2->ch2, (std::vector<float>{1.5f, -2.0f}));
  EXPECT_EQ(ch2->rateHz, 5000);
  // The step is 0.2 in microseconds, so the rate is 1 / 0.2e-6 = 5 MHz.
  const auto us = ReadCaptureCsv("time_us,CH1_V,CH2_V\n0,1,2\n0.2,3,4\n0.4,5,6\n");
  ASSERT_TRUE(us);
  EXPECT_EQ(us->rateHz, 5e6);
  EXPECT_EQ(us->ch2, (std::vector<float>{2, 4, 6}));
}

TEST(CaptureCsv, RefusesOtherTextNamingTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 1: not a capture"},
      {"Time,A\n0,1\n", "line 1: not a capture"},
      {"time_s,CH3_V\n0,1\n1,2\n", "line 1: unknown column CH3_V"},
      {"time_s,CH2_V,CH1_V\n0,1,1\n1,2,2\n", "line 1: unknown column CH1_V"},
      {"time_s,CH1_V\n0,1\n1,2,3\n", "line 3: 3 columns, not 2"},
      {"time_s,CH1_V\n0,1\nx,2\n", "line 3: the time is no number"},
      {"time_s,CH1_V\n0,1\n1,nan\n", "line 3: a value is no number"},
      {"time_s,CH1_V\n0,1\n1,1e99\n", "line 3: a value is no number"},
      {"time_s,CH1_V\n0,1\n0,2\n", "line 3: the time does not grow"},
      {"time_s,CH1_V\n0,1\n", "fewer than two samples"},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(ReadCaptureCsv(c.text, &error)) << c.text;
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << c.text << " -> " << error.toStdString();
  }
}

}  // namespace
}  // namespace korvato
