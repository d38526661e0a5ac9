/*
 * Checks saving a Waveform and loading it again, as a sigrok session or as CSV. SaveWaveform is
 * told the format, while LoadWaveform gets only a path and must find the format itself. The tests
 * compare samples exactly, and they expect a reason when a file cannot be read.
 */
#include "panels/model/waveform_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "panels/model/session_file.h"

namespace korvato {
namespace {

// CH2 is a square wave of 100 samples a period, so swapped channels would show. A channel not
// asked for stays empty.
Waveform Sine(double rate, size_t n, bool ch1, bool ch2) {
  Waveform w;
  w.rateHz = rate;
  for (size_t i = 0; i < n; ++i) {
    if (ch1) w.ch1.push_back(float(std::sin(double(i) * 0.01)) * 3.3f);
    if (ch2) w.ch2.push_back(i % 100 < 50 ? 3.3f : -0.0125f);
  }
  return w;
}

// Through libsigrok and back, for each choice of channels and lengths that
// end inside a packet and on its edge.
TEST(WaveformFile, SessionRoundTripsEverySample) {
  QTemporaryDir dir;
  const struct {
    double rate;
    size_t n;
    bool ch1, ch2;
  } cases[] = {{1e6, 1024, true, true}, {5e6, 131072, true, true}, {100, 3, true, false}, {2e6, 4097, false, true}};
  for (const auto& c : cases) {
    const Waveform w = Sine(c.rate, c.n, c.ch1, c.ch2);
    // Each case saves over the file of the one before.
    const QString path = dir.filePath(QStringLiteral("w.sr"));
    QString error;
    ASSERT_TRUE(SaveWaveform(path, w, WaveformFormat::Session, &error)) << error.toStdString();
    const auto back = LoadWaveform(path, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->rateHz, c.rate);
    EXPECT_EQ(back->ch1, w.ch1) << c.n;
    // Exact floats; a channel that was not saved must come back empty, not as zeros.
    EXPECT_EQ(back->ch2, w.ch2) << c.n;
  }
}

TEST(WaveformFile, FormatFromNameOrContent) {
  EXPECT_EQ(WaveformFormatOf(QStringLiteral("/a/b.SR")), WaveformFormat::Session);
  EXPECT_EQ(WaveformFormatOf(QStringLiteral("b.csv")), WaveformFormat::Csv);
  EXPECT_FALSE(WaveformFormatOf(QStringLiteral("b.vcd")));
  // A bare "csv" has no dot, so it is a name without an extension.
  EXPECT_FALSE(WaveformFormatOf(QStringLiteral("csv")));
  QTemporaryDir dir;
  const Waveform w = Sine(1e6, 10, true, false);
  // Neither name tells the format, so loading has to go by the content.
  ASSERT_TRUE(SaveWaveform(dir.filePath(QStringLiteral("noext")), w, WaveformFormat::Session));
  ASSERT_TRUE(SaveWaveform(dir.filePath(QStringLiteral("text")), w, WaveformFormat::Csv));
  for (const char* name : {"noext", "text"}) {
    const auto back = LoadWaveform(dir.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(back) << name;
    EXPECT_EQ(back->ch1, w.ch1);
  }
}

// Damaged files say so and leave nothing half read; a failed write leaves
// the old file.
TEST(WaveformFile, BadFilesAreRefusedWithAReason) {
  QTemporaryDir dir;
  const Waveform w = Sine(1e6, 5000, true, true);
  const QString good = dir.filePath(QStringLiteral("good.sr"));
  ASSERT_TRUE(SaveWaveform(good, w, WaveformFormat::Session));
  QFile f(good);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // A session file is a ZIP archive with its directory at the end, so the first half of a good
  // file has lost it. The last case has a CSV name and a bad time on its third line.
  const struct {
    const char* name;
    QByteArray content;
  } cases[] = {
      {"empty.sr", {}},
      {"text.sr", "time_s,CH1_V\n0,1\n"},
      {"half.sr", bytes.left(bytes.size() / 2)},
      {"zip.sr", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')},
      {"big.csv", "time_s,CH1_V\n0,1\n1,x\n"},
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath(QString::fromUtf8(c.name));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.content);
    // Closing flushes the buffered bytes, so LoadWaveform sees the whole content.
    out.close();
    QString error;
    EXPECT_FALSE(LoadWaveform(path, &error)) << c.name;
    EXPECT_FALSE(error.isEmpty()) << c.name;
  }
  QString error;
  EXPECT_FALSE(LoadWaveform(dir.filePath(QStringLiteral("missing.sr")), &error));
  EXPECT_FALSE(SaveWaveform(dir.filePath(QStringLiteral("no/such/dir.sr")), w, WaveformFormat::Session, &error));
  // A waveform without samples is refused, and the good file at that path must survive the
  // attempt, as the next line checks.
  EXPECT_FALSE(SaveWaveform(good, Waveform{}, WaveformFormat::Session, &error));
  EXPECT_EQ(LoadWaveform(good)->ch2, w.ch2);
}

}  // namespace
}  // namespace korvato
