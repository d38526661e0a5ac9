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
    int mode;
    const char* csv;
  } cases[] = {
      {1e6, ch1, ch2, 0, "time_us,CH1_V,CH2_V\n0,0,1e-07\n1,-1.25,0.1\n2,3.3,-0\n"},
      // 0.2 µs steps read as written, not as sums of 0.2.
      {5e6, ch1, {}, 0, "time_us,CH1_V\n0,0\n0.2,-1.25\n0.4,3.3\n0.6,13.799999\n"},
      {5e6, ch1, ch2, 1, "time_us,CH1_mA,CH2_V\n0,0,1e-07\n0.2,-1.25,0.1\n0.4,3.3,-0\n"},
      {100, {}, std::span(ch2).first(1), 1, "time_us,CH2_V\n0,1e-07\n"},
      {2e6, ch1, {}, 2, "time_us,CH1_V\n0,0\n0.5,-1.25\n1,3.3\n1.5,13.799999\n"},
      {5e6, {}, {}, 0, "time_us\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(CaptureCsv(c.rateHz, c.ch1, c.ch2, c.mode), c.csv) << c.csv;
  // The last rows of the deepest capture at the fastest rate.
  const std::vector<float> deep(262144, 1.0f);
  const std::string text = CaptureCsv(5e6, deep, {});
  EXPECT_TRUE(text.ends_with("\n52428,1\n52428.2,1\n52428.4,1\n52428.6,1\n")) << text.substr(text.size() - 60);
}

TEST(CaptureCsv, WritesTheFileWholeOrSaysWhy) {
  QTemporaryDir dir;
  const std::vector<float> ch1{0.5f};
  ASSERT_TRUE(WriteCaptureCsv(dir.filePath("cap.csv"), 1e6, ch1, {}));
  QFile f(dir.filePath("cap.csv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("time_us,CH1_V\n0,0.5\n"));
  QString error;
  EXPECT_FALSE(WriteCaptureCsv(dir.filePath("missing/cap.csv"), 1e6, ch1, {}, &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace korvato
