// capture --decode end to end: korvato-sim puts a known UART line or I2C bus
// on the probes, the CLI captures and decodes it back to the bytes sent.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "cli_run.h"

namespace korvato::test {
namespace {

struct CliDecode : ::testing::Test {
  void SetUp() override {
    SKIP_WITHOUT_SIM();
    ASSERT_TRUE(tmp.isValid());
  }
  QString Path(const QString& name) const { return tmp.filePath(name); }
  QTemporaryDir tmp;
};

// The values of the rows named, in time order.
std::vector<std::pair<std::string, int>> Values(const nlohmann::json& doc, const std::set<std::string>& rows) {
  std::vector<std::pair<std::string, int>> out;
  for (const auto& a : doc["decoded"]) {
    EXPECT_LE(a["start_s"].get<double>(), a["end_s"].get<double>());
    if (rows.count(a["row"]) && !a["value"].is_null()) out.emplace_back(a["row"], a["value"].get<int>());
  }
  return out;
}

TEST_F(CliDecode, UartLineDecodesBackToTheTextSent) {
  SimProcess sim{QStringList{"--signal", "1=uart:baud=115200:text=Korvato 42:low=0:high=3.3"}};
  ASSERT_TRUE(sim.ok());
  const QStringList capture = {
      "capture", "--depth", "16K", "--out", Path("u.csv"), "--decode", "uart:ch=1:baud=115200"};
  const CliResult r = RunCli(Udp(sim) + QStringList{"--json"} + capture);
  ASSERT_EQ(r.code, 0) << r.err;
  const nlohmann::json doc = r.json();
  std::string bytes;
  for (const auto& [row, v] : Values(doc, {"rx-data"})) bytes += char(v);
  // 16 ms at 115200 Bd hold some sixteen repeats; the first may start mid-frame.
  size_t repeats = 0;
  for (size_t at = bytes.find("Korvato 42"); at != std::string::npos; at = bytes.find("Korvato 42", at + 1)) ++repeats;
  EXPECT_GE(repeats, 12u) << bytes;
  for (const auto& a : doc["decoded"]) {
    EXPECT_EQ(a["decoder"], "uart");
    EXPECT_LE(a["end_s"].get<double>(), 16384 / 1e6);
  }
  // Without --json a table of the same annotations.
  const CliResult t = RunCli(Udp(sim) + capture);
  ASSERT_EQ(t.code, 0) << t.err;
  EXPECT_NE(t.out.find("decoded uart:ch=1:baud=115200:"), std::string::npos) << t.out.substr(0, 400);
  EXPECT_NE(t.out.find("rx-data         0x4B   4B"), std::string::npos) << t.out.substr(0, 2000);
}

TEST_F(CliDecode, I2cWritesDecodeToAddressAndData) {
  SimProcess sim{QStringList{"--signal", "1=i2c:data=A55A01:addr=0x3C"}};
  ASSERT_TRUE(sim.ok());
  const CliResult r = RunCli(Udp(sim) + QStringList{"--json", "capture", "--rate", "2M", "--depth", "8K", "--out",
                                                    Path("i.csv"), "--decode", "i2c:scl=1:sda=2"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto values = Values(r.json(), {"address", "data"});
  // Four milliseconds: three or four whole writes, each the address then its bytes.
  size_t writes = 0;
  for (size_t i = 0; i + 3 < values.size(); ++i) {
    if (values[i] != std::pair<std::string, int>("address", 0x3C)) continue;
    EXPECT_EQ(values[i + 1], (std::pair<std::string, int>("data", 0xA5)));
    EXPECT_EQ(values[i + 2], (std::pair<std::string, int>("data", 0x5A)));
    EXPECT_EQ(values[i + 3], (std::pair<std::string, int>("data", 0x01)));
    ++writes;
  }
  EXPECT_GE(writes, 3u) << r.out.substr(0, 1000);
}

TEST_F(CliDecode, BadDecoderSpecsAreUsageErrorsNamingTheFault) {
  // Refused before anything is sent: no instrument at that port.
  const QStringList none = {"--udp", "127.0.0.1:1", "--timeout", "200"};
  struct Case {
    QStringList args;
    const char* named;
  };
  const Case cases[] = {
      {{"--decode", "nosuchdecoder:ch=1"}, "unknown decoder 'nosuchdecoder'"},
      {{"--decode", "uart:ch=1:speed=9600"}, "no option or channel 'speed'"},
      {{"--decode", "uart:ch=5"}, "channel 5 for rx does not exist"},
      {{"--decode", "i2c:scl=1"}, "needs channel sda"},
      {{"--ch", "1", "--decode", "i2c:scl=1:sda=2"}, "channel 2 for sda is not captured"},
      {{"--decode", "uart:ch=1", "--decode", "uart:ch=1:parity=sometimes"}, "bad value 'sometimes' for option parity"},
  };
  for (const Case& c : cases) {
    for (bool json : {false, true}) {
      const CliResult r = RunCli(none + (json ? QStringList{"--json"} : QStringList{}) +
                                 QStringList{"capture", "--out", Path("x.csv")} + c.args);
      EXPECT_EQ(r.code, 2) << c.named << r.err;
      EXPECT_NE((json ? r.out : r.err).find(c.named), std::string::npos) << r.err << r.out;
    }
  }
}

}  // namespace
}  // namespace korvato::test
