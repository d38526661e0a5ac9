// read, write, coil, measure and search against korvato-sim, over UDP and
// over its pty, and the exits when something is wrong.
#include <gtest/gtest.h>

#include "cli_run.h"

namespace korvato::test {
namespace {

// Runs the command-line program against a korvato-sim that each test starts for itself, and judges
// it by exit code, output, error text and run time. Udp(sim) and Pty(sim) give the arguments that
// choose the transport, and they go ahead of the command. The simulator outlives the single RunCli
// calls, so a value set by one command is there for the next, even over the other transport.
// Commands that change state must therefore come before the ones that look for it.
struct CliSim : ::testing::Test {
  void SetUp() override { SKIP_WITHOUT_SIM(); }
};

TEST_F(CliSim, WriteThenReadByNameOverUdpAndPty) {
  SimProcess sim({}, true);
  ASSERT_TRUE(sim.ok()) << sim.output().toStdString();
  for (const QStringList& via : {Udp(sim), Pty(sim)}) {
    CliResult w = RunCli(via + QStringList{"write", "DAC_VOLT_MV", "1500"});
    ASSERT_EQ(w.code, 0) << w.err;
    // A float fills two 16-bit registers, hence the count of 2. The 1500 mV written to the DAC
    // comes back on channel 1 as 1.5 V.
    CliResult r = RunCli(via + QStringList{"--json", "read", "CH1_VOLT", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = r.json();
    EXPECT_EQ(j["start"], 0x000C);
    EXPECT_NEAR(j["floats"]["CH1_VOLT"].get<double>(), 1.5, 1e-6);
    r = RunCli(via + QStringList{"read", "DAC_VOLT_MV"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("DAC_VOLT_MV"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1500"), std::string::npos) << r.out;
    // Back to zero, so that the pty pass cannot succeed on the 1500 left by the UDP pass.
    ASSERT_EQ(RunCli(via + QStringList{"write", "DAC_VOLT_MV", "0"}).code, 0);
  }
}

TEST_F(CliSim, CoilShowsInTheMeasuredOutputState) {
  SimProcess sim({}, true);
  ASSERT_TRUE(sim.ok());
  // One coil is named and set over UDP, the other numbered and set over the pty; both must land in
  // the same output state.
  ASSERT_EQ(RunCli(Udp(sim) + QStringList{"coil", "D3", "1"}).code, 0);
  ASSERT_EQ(RunCli(Pty(sim) + QStringList{"coil", "5", "1"}).code, 0);
  for (const QStringList& via : {Udp(sim), Pty(sim)}) {
    const CliResult m = RunCli(via + QStringList{"--json", "measure"});
    ASSERT_EQ(m.code, 0) << m.err;
    const auto j = m.json();
    // Bit n stands for output n: D3 gives 0x08 and coil 5 gives 0x20, together 0x28. The mask
    // ignores the other outputs.
    EXPECT_EQ(j["gpio_out"].get<int>() & 0x28, 0x28);
    EXPECT_NEAR(j["tvcc_v"].get<double>(), 3.3, 0.01);
    EXPECT_TRUE(j["adc"].contains("ch1"));
  }
}

TEST_F(CliSim, MeasureWatchGivesALineASecond) {
  SimProcess sim{QStringList{}};
  ASSERT_TRUE(sim.ok());
  const CliResult m = RunCli(Udp(sim) + QStringList{"measure", "--watch", "--count", "2"});
  ASSERT_EQ(m.code, 0) << m.err;
  EXPECT_EQ(std::count(m.out.begin(), m.out.end(), '\n'), 2) << m.out;
  // rfind with position 0 matches only at the very start of the output.
  EXPECT_EQ(m.out.rfind("CH1 ", 0), 0u) << m.out;
  // Two readings have one pause between them, so a run shorter than a second did not wait. There
  // is no upper bound, as a loaded machine may take longer.
  EXPECT_GE(m.ms, 1000);
}

TEST_F(CliSim, SearchListsEveryInstrument) {
  SimProcess sim({"--instruments", "3"});
  ASSERT_TRUE(sim.ok());
  const CliResult s = RunCli(Udp(sim) + QStringList{"--timeout", "300", "search"});
  ASSERT_EQ(s.code, 0) << s.err;
  EXPECT_EQ(std::count(s.out.begin(), s.out.end(), '\n'), 3) << s.out;
  EXPECT_NE(s.out.find("MAC 02-4B-56-00-00-01  IP 127.0.0.1  HardVer"), std::string::npos) << s.out;
  const CliResult j = RunCli(Udp(sim) + QStringList{"--timeout", "300", "--json", "search"});
  ASSERT_EQ(j.code, 0);
  const auto list = j.json()["instruments"];
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2]["mac"], "02-4B-56-00-00-03");
  EXPECT_EQ(list[0]["cpu_id"].get<std::string>().size(), 29u);
}

TEST_F(CliSim, RefusalsAndBadArgumentsHaveTheirExits) {
  SimProcess sim{QStringList{}};
  ASSERT_TRUE(sim.ok());
  // Exit 2 means the command line itself is wrong, exit 1 that the instrument refused a
  // well-formed request.
  const struct {
    QStringList args;
    int code;
    const char* message;
  } cases[] = {
      {{"read", "NO_SUCH_REG"}, 2, "unknown register 'NO_SUCH_REG'"},
      {{"read", "CH1_VOLT", "0"}, 2, "COUNT must lie in"},
      {{"write", "DAC_VOLT_MV", "70000"}, 2, "'70000' is no register value"},
      {{"coil", "D3", "2"}, 2, "0 or 1"},
      {{"read", "0x7000"}, 1, "refused the read of 0x7000: exception 2 (illegal data address)"},
      {{"write", "CALIB_CTRL", "7"}, 1, "exception 3"},
  };
  for (const auto& c : cases) {
    const CliResult r = RunCli(Udp(sim) + c.args);
    EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(RunCli({"--serial", "/dev/null", "search"}).code, 2);  // a search goes over the network
  EXPECT_EQ(RunCli({"frobnicate"}).code, 2);
  EXPECT_EQ(RunCli({}).code, 2);
  // A valid command without a transport must fail and name the options that choose one.
  const CliResult none = RunCli({"read", "CH1_VOLT"});
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.err.find("--udp HOST[:PORT] or --serial PORT"), std::string::npos) << none.err;
  // JSON mode reports the error on stdout too.
  const CliResult j = RunCli(Udp(sim) + QStringList{"--json", "read", "0x7000"});
  EXPECT_EQ(j.json()["ok"], false);
}

TEST_F(CliSim, NoInstrumentFailsWithinTheTimeout) {
  // A drop rate of 1 loses every request, so the address and the pty exist but no reply comes.
  SimProcess sim({"--drop-rate", "1"}, true);  // there, but silent
  ASSERT_TRUE(sim.ok());
  const struct {
    QStringList args;
    const char* message;
  } cases[] = {
      {Udp(sim) + QStringList{"read", "CH1_VOLT"}, "no reply from the instrument at 127.0.0.1:"},
      {Pty(sim) + QStringList{"write", "DAC_VOLT_MV", "1"}, "no reply from the instrument at "},
      {Udp(sim) + QStringList{"measure"}, "no reply from the instrument at 127.0.0.1:"},
      {Pty(sim) + QStringList{"measure"}, "within 300 ms"},
      {Udp(sim) + QStringList{"search"}, "no instrument answered the search on 127.0.0.1:"},
      {{"--serial", "/nonexistent/tty", "measure"}, "does not exist"},
  };
  for (const auto& c : cases) {
    const CliResult r = RunCli(QStringList{"--timeout", "300"} + c.args);
    EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString() << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Far above the 300 ms asked for, since this bound is only there to catch a hang.
    EXPECT_LT(r.ms, 60000) << "hangs: " << c.args.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace korvato::test
