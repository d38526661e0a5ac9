// A link that loses or damages a few replies in a hundred: a capture and an
// upload still complete, with the bytes of a clean run.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "cli_run.h"

namespace korvato::test {
namespace {

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct CliLossy : ::testing::Test {
  void SetUp() override {
    SKIP_WITHOUT_SIM();
    ASSERT_TRUE(tmp.isValid());
  }
  QString Path(const QString& name) const { return tmp.filePath(name); }
  QTemporaryDir tmp;
};

TEST_F(CliLossy, A16KCaptureCompletesWithTheSamplesOfACleanOne) {
  const QStringList capture = {"capture", "--samples", "16K", "--out"};
  QByteArray clean;
  {
    SimProcess sim;
    ASSERT_TRUE(sim.Start());
    const CliResult r = RunCli(Udp(sim) + capture + QStringList{Path("clean.csv")});
    ASSERT_EQ(r.code, 0) << r.err;
    clean = ReadFile(Path("clean.csv"));
  }
  struct Case {
    const char* name;
    QStringList faults;
    bool pty;
  };
  const Case cases[] = {
      {"5 % dropped", {"--drop-rate", "0.05"}, false},
      {"5 % damaged", {"--corrupt-rate", "0.05"}, false},
      {"2 % dropped, 2 % damaged, split", {"--drop-rate", "0.02", "--corrupt-rate", "0.02", "--split"}, false},
      {"5 % dropped over the pty", {"--drop-rate", "0.05"}, true},
      {"5 % damaged over the pty, split", {"--corrupt-rate", "0.05", "--split"}, true},
  };
  for (const Case& c : cases) {
    SimProcess sim;
    ASSERT_TRUE(sim.Start(c.faults + QStringList{"--seed", "11"}, c.pty)) << c.name;
    for (int run = 0; run < 2; ++run) {
      const QString out = Path(QStringLiteral("lossy%1.csv").arg(run));
      const CliResult r = RunCli((c.pty ? Pty(sim) : Udp(sim)) + capture + QStringList{out}, {}, 90000);
      ASSERT_EQ(r.code, 0) << c.name << " run " << run << ": " << r.err;
      EXPECT_EQ(ReadFile(out), clean) << c.name << " run " << run;
    }
  }
}

// The retry budget is each block's: losses scattered over a long file no
// longer add up to the end of the transfer.
TEST_F(CliLossy, AnUploadAtOneReplyInFiveLostArrivesWhole) {
  SimProcess sim;
  ASSERT_TRUE(sim.Start({"--drop-rate", "0.2", "--seed", "3"}));
  QByteArray data(300 * 1024, Qt::Uninitialized);
  for (int i = 0; i < data.size(); ++i) data[i] = char((i * 131 + i / 977) & 0xFF);
  QDir().mkpath(Path("app/Programmer/User"));
  QFile f(Path("app/Programmer/User/fw.bin"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
  f.close();
  const CliResult r =
      RunCli(Udp(sim) + QStringList{"--timeout", "100", "upload", "Programmer/User"}, Path("app"), 50000);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(sim.fsRoot() + "/KORVATO/Programmer/User/fw.bin"), data);
}

// Hundreds of records, each with its own sends: one lost reply in ten no
// longer ends the upgrade, and the boot loader holds the image whole.
TEST_F(CliLossy, AnUpgradeAtOneReplyInTenLostArrivesWhole) {
  SimProcess sim;
  ASSERT_TRUE(sim.Start({"--drop-rate", "0.1", "--seed", "5", "--firmware-out", Path("fw.out")}, true));
  QByteArray image(140000, Qt::Uninitialized);  // two sectors, 274 records
  for (int i = 0; i < image.size(); ++i) image[i] = char((i * 29 + i / 509) & 0xFF);
  QFile f(Path("fw.bin"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(image);
  f.close();
  const CliResult r = RunCli(Pty(sim) + QStringList{"upgrade", Path("fw.bin")}, {}, 120000);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(Path("fw.out")), image);
}

}  // namespace
}  // namespace korvato::test
