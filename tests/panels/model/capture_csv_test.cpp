#include "panels/model/capture_csv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

namespace korvato {
namespace {

TEST(CaptureCsv, TheLayoutByteForByte) {
  const std::vector<float> ch1{0.0f, -1.25f, 3.3f, 13.799999f};
  const std::vector<float> ch2{1e-7f, 0.1f, -0.0f};
  const struct {
    double rateHz;
    std::span<const float> ch1, ch2;
    const char* csv;
  } cases[] = {
      {1e6, ch1, ch2, "time_us,CH1,CH2\n0.0000,0,1e-07\n1.0000,-1.25,0.1\n2.0000,3.3,-0\n"},
      {3e6, ch1, {}, "time_us,CH1\n0.0000,0\n0.3333,-1.25\n0.6667,3.3\n1.0000,13.799999\n"},
      {100, {}, std::span(ch2).first(1), "time_us,CH2\n0.0000,1e-07\n"},
      {5e6, {}, {}, "time_us\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(CaptureCsv(c.rateHz, c.ch1, c.ch2), c.csv) << c.csv;
  // The last row of a long capture at a rate whose step is no whole number.
  const std::vector<float> deep(131072, 1.0f);
  const std::string text = CaptureCsv(3e6, deep, {});
  EXPECT_TRUE(text.ends_with("\n43690.3333,1\n")) << text.substr(text.size() - 40);
}

TEST(CaptureCsv, WritesTheFileWholeOrSaysWhy) {
  QTemporaryDir dir;
  const std::vector<float> ch1{0.5f};
  ASSERT_TRUE(WriteCaptureCsv(dir.filePath("cap.csv"), 1e6, ch1, {}));
  QFile f(dir.filePath("cap.csv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("time_us,CH1\n0.0000,0.5\n"));
  QString error;
  EXPECT_FALSE(WriteCaptureCsv(dir.filePath("missing/cap.csv"), 1e6, ch1, {}, &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace korvato
