// The simulator's probed signals: the specs it takes and refuses, and the
// waveforms they make, read back bit by bit as a receiver would.
#include "sim/signal_sources.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/options.h"

namespace korvato::sim {
namespace {

TEST(SignalSpecs, TakesEachKindAndRefusesBadOnesNamingTheKey) {
  struct Case {
    const char* spec;
    const char* errorPart;  // nullptr: taken
  };
  const Case cases[] = {
      {"sine:freq=1000:vpp=2:offset=0.5", nullptr},
      {"square:duty=25:high=5:low=1:freq=2e3", nullptr},  // keys in any order
      {"triangle:freq=50", nullptr},
      {"dc:level=-1.25", nullptr},
      {"uart:baud=9600:text=Hi there", nullptr},
      {"i2c:addr=0x3C:data=A55A01", nullptr},
      {"sawtooth:freq=1", "kind 'sawtooth'"},
      {"sine:amp=2", "key 'amp'"},
      {"sine:freq", "key freq needs a value"},
      {"sine:freq=0", "value for freq"},
      {"sine:freq=1k", "value for freq"},
      {"sine:freq=1:freq=2", "freq given twice"},
      {"square:duty=120", "value for duty"},
      {"square:low=3:high=1", "value for high"},
      {"dc:level=nan", "value for level"},
      {"uart:baud=0", "value for baud"},
      {"uart:baud=-9600", "value for baud"},
      {"uart:text=", "value for text"},
      {"uart:addr=0x50", "key 'addr' for uart"},
      {"i2c:addr=0x80", "value for addr"},
      {"i2c:data=A5B", "value for data"},
      {"i2c:data=ZZ", "value for data"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto s = SignalSource::Parse(c.spec, error);
    if (!c.errorPart) {
      EXPECT_TRUE(s) << c.spec << ": " << error;
    } else {
      EXPECT_FALSE(s) << c.spec;
      // Only a part of the message is compared, enough to prove that it names the offending key
      // while the rest may be reworded.
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.spec << ": " << error;
    }
  }
}

TEST(SignalSpecs, CommandLineTakesAChannelOnceAndI2cTakesBoth) {
  struct Case {
    std::vector<std::string> args;
    const char* errorPart;
  };
  const Case cases[] = {
      {{"--signal", "1=sine:freq=10", "--signal", "2=dc:level=1"}, nullptr},
      {{"--signal", "1=i2c:addr=0x50"}, nullptr},
      {{"--signal", "3=dc"}, "channel comes first"},
      {{"--signal", "sine:freq=1"}, "channel comes first"},
      {{"--signal", "1=dc", "--signal", "1=sine"}, "channel 1 has a signal"},
      {{"--signal", "2=dc", "--signal", "1=i2c"}, "channel 2 has a signal"},
      {{"--signal", "2=i2c"}, "i2c is given for channel 1"},
      {{"--signal", "1=uart:speed=9600"}, "key 'speed'"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"korvato-sim"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers reach into the strings, so words has to be complete before this loop and the
    // loop variable must be a reference. A copy would be gone before the options are parsed.
    for (auto& w : words) argv.push_back(w.data());
    std::string error;
    const auto o = ParseOptions(int(argv.size()), argv.data(), error);
    if (!c.errorPart) {
      ASSERT_TRUE(o) << error;
      EXPECT_TRUE(o->probes[0].source);
      EXPECT_TRUE(o->probes[1].source);
      // One i2c spec on channel 1 fills both probes, and channel 2 shows its second line, lane 1.
      // Two separate signals each use lane 0.
      EXPECT_EQ(o->probes[1].lane, c.args[1].rfind("1=i2c", 0) == 0 ? 1 : 0);
    } else {
      EXPECT_FALSE(o) << c.args[1];
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
  }
}

SignalSource Parsed(const std::string& spec) {
  std::string error;
  auto s = SignalSource::Parse(spec, error);
  EXPECT_TRUE(s) << error;
  // A refused spec has already been reported above. An empty source lets the test go on without
  // dereferencing an empty optional.
  return s ? *s : SignalSource();
}

TEST(SignalWaveforms, AnalogKindsFollowTheirParameters) {
  const SignalSource sine = Parsed("sine:freq=1000:vpp=2:offset=0.5");
  // A quarter of the 1 ms period is the crest: 0.5 + 2 / 2 = 1.5. Three quarters is the trough:
  // 0.5 - 1 = -0.5.
  EXPECT_NEAR(sine.At(0, 0.25e-3), 1.5, 1e-9);
  EXPECT_NEAR(sine.At(0, 0.75e-3), -0.5, 1e-9);
  EXPECT_DOUBLE_EQ(sine.Mean(0), 0.5);
  // A duty of 25 keeps the signal high for the first 0.25 ms of each 1 ms. The mean is 1 + 0.25 *
  // (5 - 1) = 2, and -0.9 ms lies 0.1 ms into the period before, so it is high.
  const SignalSource square = Parsed("square:freq=1000:duty=25:low=1:high=5");
  EXPECT_EQ(square.At(0, 0.2e-3), 5);
  EXPECT_EQ(square.At(0, 0.3e-3), 1);
  EXPECT_EQ(square.At(0, -0.9e-3), 5);  // before the trigger too
  EXPECT_DOUBLE_EQ(square.Mean(0), 2);
  const SignalSource triangle = Parsed("triangle:freq=100:vpp=4");
  // The period is 10 ms: the rising side crosses zero after a quarter and reaches its peak of 4 /
  // 2 after half.
  EXPECT_NEAR(triangle.At(0, 2.5e-3), 0, 1e-9);
  EXPECT_NEAR(triangle.At(0, 5e-3), 2, 1e-9);
  EXPECT_DOUBLE_EQ(Parsed("dc:level=-1.25").At(0, 123), -1.25);
}

TEST(SignalWaveforms, UartSendsTheText8N1WithAnIdleByteBetweenRepeats) {
  const SignalSource u = Parsed("uart:baud=1000:text=Ab:low=0.5:high=3");
  // Two characters and one idle byte time, ten bits each at 1 ms a bit, make 30 ms.
  EXPECT_DOUBLE_EQ(u.Period(), 30e-3);
  // Sampled in the middle of each bit: start, 8 data bits from the least
  // significant, stop; the third byte time idles high.
  std::string bits;
  // The threshold of 1 V lies between the low of 0.5 and the high of 3. 'A' is 0x41, which from
  // its least significant bit reads 10000010; with start and stop bits that gives 0100000101.
  for (int i = 0; i < 30; ++i) bits += u.At(0, (i + 0.5) * 1e-3) > 1 ? '1' : '0';
  EXPECT_EQ(bits,
            "0100000101"
            "0010001101"
            "1111111111");
  EXPECT_EQ(u.At(0, 30.5e-3), 0.5);  // and again
}

TEST(SignalWaveforms, I2cWritesTheDataToTheAddressEveryMillisecond) {
  const SignalSource bus = Parsed("i2c:addr=0x50:data=A501");
  EXPECT_DOUBLE_EQ(bus.Period(), 1e-3);
  // A receiver: START and STOP are SDA edges while SCL is high; bits are
  // SDA on SCL's rising edges.
  const double dt = 0.5e-6;
  // The step of 0.5 µs must stay well below half a clock period, or edges would be missed and the
  // counts below would be wrong.
  std::vector<int> bits;
  int starts = 0, stops = 0;
  double scl0 = bus.At(0, 0), sda0 = bus.At(1, 0);
  for (double t = dt; t < 1e-3; t += dt) {
    const bool scl = bus.At(0, t) > 1.6, sda = bus.At(1, t) > 1.6;
    // SCL must be high in both samples, so the usual data changes while it is low do not count. A
    // rising SDA is then a STOP, a falling one a START.
    if (scl && scl0 > 1.6 && sda != (sda0 > 1.6)) (sda ? stops : starts)++;
    if (scl && !(scl0 > 1.6)) bits.push_back(sda);
    scl0 = bus.At(0, t);
    sda0 = bus.At(1, t);
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(stops, 1);
  ASSERT_EQ(bits.size(), 27u + 1u);  // three bytes with their ACKs, and SCL rising for STOP
  // Puts eight bits together with the most significant first. Each byte takes nine places
  // including its ACK, so they begin at 0, 9 and 18.
  const auto byte = [&](int first) {
    int v = 0;
    for (int i = 0; i < 8; ++i) v = v << 1 | bits[size_t(first + i)];
    return v;
  };
  // The address fills the upper seven bits, and the lowest is 0 for a write: 0x50 becomes 0xA0.
  EXPECT_EQ(byte(0), 0x50 << 1);
  EXPECT_EQ(byte(9), 0xA5);
  EXPECT_EQ(byte(18), 0x01);
  for (int ack : {8, 17, 26}) EXPECT_EQ(bits[size_t(ack)], 0);
  // Thirty bytes take longer than a millisecond: the repeat waits for the next one.
  EXPECT_DOUBLE_EQ(Parsed("i2c:data=" + std::string(60, '7')).Period(), 3e-3);
}

}  // namespace
}  // namespace korvato::sim
