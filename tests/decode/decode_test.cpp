// The decoder layer on logic we synthesize here, bit by bit, so every
// expected byte is known: the specs it takes and refuses, the threshold, and
// UART, I2C, SPI, 1-Wire and CAN decoded back to what was sent.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "decode/decode_run.h"

namespace korvato::decode {
namespace {

DecodeSpec Spec(const std::string& text, int channels = 2) {
  std::string error;
  auto s = ParseDecodeSpec(text, channels, error);
  EXPECT_TRUE(s) << text << ": " << error;
  return s ? *s : DecodeSpec();
}

// Levels of several lines, built by appending runs of samples.
struct Lines {
  std::vector<std::vector<uint8_t>> level;
  explicit Lines(int n, uint8_t idle = 1) : level(size_t(n)), idle_(n, idle) {}
  // Each line holds its current level for `samples` samples.
  void Hold(size_t samples) {
    for (size_t l = 0; l < level.size(); ++l) level[l].insert(level[l].end(), samples, idle_[l]);
  }
  void Set(int line, uint8_t v) { idle_[size_t(line)] = v; }

 private:
  std::vector<uint8_t> idle_;
};

std::vector<int64_t> Values(const DecodeOutcome& out, const std::string& row) {
  std::vector<int64_t> v;
  for (const auto& a : out.annotations)
    if (a.row == row && a.value) v.push_back(*a.value);
  return v;
}

TEST(DecodeSpecs, RefusesUnknownDecodersOptionsAndChannelsNamingThem) {
  struct Case {
    const char* spec;
    const char* errorPart;
  };
  const Case cases[] = {
      {"nosuch:ch=1", "unknown decoder 'nosuch'"},
      {"../uart:ch=1", "unknown decoder '../uart'"},
      {":ch=1", "no decoder named"},
      {"uart:ch=1:speed=9600", "uart has no option or channel 'speed'"},
      {"uart:ch=3", "channel 3 for rx does not exist"},
      {"uart:rx=0", "channel 0 for rx"},
      {"uart:ch=1:parity=maybe", "bad value 'maybe' for option parity (none, odd"},
      {"uart:ch=1:baud=fast", "bad value 'fast' for option baudrate (a whole number)"},
      {"uart:ch=1:baud", "key baud needs a value"},
      {"uart:ch=1:threshold=high", "bad threshold 'high'"},
      {"uart:baud=9600", "uart needs a channel"},
      {"i2c:scl=1", "i2c needs channel sda"},
      {"onewire_network", "stack it after one"},
      {"onewire_link:owr=1,onewire_network:owr=2", "onewire_network takes no channels"},
      {"onewire_link:owr=1,nosuch", "unknown decoder 'nosuch'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseDecodeSpec(c.spec, 2, error)) << c.spec;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.spec << ": " << error;
  }
  const DecodeSpec s = Spec("uart:baud=9600:ch=2:threshold=1.5:parity=even");
  EXPECT_EQ(s.channels.at("rx"), 1);
  EXPECT_EQ(s.stack.front().options.at("baudrate"), "9600");
  EXPECT_EQ(s.thresholdV, 1.5);
}

// 8N1 frames at `perBit` samples a bit, with idle time between bytes.
std::vector<float> UartVolts(const std::string& bytes, int perBit, float low, float high) {
  Lines l(1);
  l.Hold(size_t(perBit) * 12);
  for (unsigned char c : bytes) {
    int bits[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int b = 0; b < 8; ++b) bits[b + 1] = (c >> b) & 1;
    for (int b : bits) {
      l.Set(0, uint8_t(b));
      l.Hold(size_t(perBit));
    }
    l.Hold(size_t(perBit) * 3);
  }
  std::vector<float> v;
  for (uint8_t b : l.level[0]) v.push_back(b ? high : low);
  return v;
}

TEST(DecodeRuns, UartBytesComeBackWithTimesAndTheThresholdDecides) {
  // 10 samples a bit at 100 kHz: 10 kBd; levels 1.2 V and 2.8 V, so a
  // threshold of 0.5 V sees the line stuck high and decodes nothing.
  const std::string sent = "Hi\x7f";
  const std::vector<float> volts = UartVolts(sent, 10, 1.2f, 2.8f);
  const std::vector<std::span<const float>> analog = {volts, {}};
  DecodeOutcome out = DecodeAnalog(Spec("uart:ch=1:baud=10000"), analog, 100e3);
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(Values(out, "rx-data"), (std::vector<int64_t>{'H', 'i', 0x7f}));
  const auto first = std::find_if(out.annotations.begin(), out.annotations.end(),
                                  [](const Annotation& a) { return a.row == "rx-data"; });
  ASSERT_NE(first, out.annotations.end());
  // The first frame's data bits follow 12 idle bits and the start bit.
  EXPECT_NEAR(first->startS, 130 / 100e3, 1.5 / 100e3);
  EXPECT_NEAR(first->endS, 210 / 100e3, 1.5 / 100e3);
  EXPECT_EQ(first->texts.back(), "48");
  ASSERT_GE(out.tracks.size(), 1u);
  EXPECT_EQ(out.tracks[size_t(first->track)].id, "rx-data");

  EXPECT_TRUE(Values(DecodeAnalog(Spec("uart:ch=1:baud=10000:threshold=0.5"), analog, 100e3), "rx-data").empty());
  // Another format still yields the byte's value.
  EXPECT_EQ(Values(DecodeAnalog(Spec("uart:ch=1:baud=10000:format=dec"), analog, 100e3), "rx-data"),
            (std::vector<int64_t>{'H', 'i', 0x7f}));
}

// One stack decoding capture after capture: each run starts from its own
// first sample at its own rate, whatever the run before left half done.
TEST(DecodeRuns, EachRunOfAStackStartsAfresh) {
  const DecodeSpec spec = Spec("uart:ch=1:baud=10000");
  const std::vector<float> whole = UartVolts("Hi", 10, 0, 3.3f);
  const std::vector<float> cut(whole.begin(), whole.begin() + 175);  // ends inside the 'H'
  const std::vector<float> slower = UartVolts("Ok", 20, 0, 3.3f);   // the same baud at 200 kHz
  const auto decode = [&](const std::vector<float>& volts, double rateHz) {
    const std::vector<std::span<const float>> analog = {volts, {}};
    return DecodeAnalog(spec, analog, rateHz);
  };
  const DecodeOutcome first = decode(whole, 100e3);
  ASSERT_EQ(Values(first, "rx-data"), (std::vector<int64_t>{'H', 'i'}));
  EXPECT_TRUE(Values(decode(cut, 100e3), "rx-data").empty());
  const DecodeOutcome again = decode(whole, 100e3);
  ASSERT_EQ(again.annotations.size(), first.annotations.size());
  for (size_t i = 0; i < first.annotations.size(); ++i) {
    EXPECT_EQ(again.annotations[i].row, first.annotations[i].row) << i;
    EXPECT_EQ(again.annotations[i].startSample, first.annotations[i].startSample) << i;
    EXPECT_EQ(again.annotations[i].endSample, first.annotations[i].endSample) << i;
  }
  const DecodeOutcome other = decode(slower, 200e3);
  EXPECT_EQ(Values(other, "rx-data"), (std::vector<int64_t>{'O', 'k'}));
  const auto data = std::find_if(other.annotations.begin(), other.annotations.end(),
                                 [](const Annotation& a) { return a.row == "rx-data"; });
  ASSERT_NE(data, other.annotations.end());
  EXPECT_NEAR(data->startS, 130 / 100e3, 1.5 / 100e3);
}

// Capture after capture in one process, as the window decodes: a decoder
// that asks which channels it was given must leave the interpreter as it
// found it (one that did not took the process down some sixty runs in).
TEST(DecodeRuns, HundredsOfRunsInOneProcess) {
  const std::vector<float> volts = UartVolts("Hi", 10, 0, 3.3f);
  const std::vector<std::span<const float>> analog = {volts, {}};
  for (const char* text : {"uart:ch=1:baud=10000", "uart:tx=1:baud=10000"}) {
    const DecodeSpec spec = Spec(text);
    for (int run = 0; run < 150; ++run) {
      const DecodeOutcome out = DecodeAnalog(spec, analog, 100e3);
      ASSERT_EQ(Values(out, text[5] == 't' ? "tx-data" : "rx-data"), (std::vector<int64_t>{'H', 'i'})) << text << run;
    }
  }
}

// Open-drain I2C at four samples a quarter bit: SCL on line 0, SDA on 1.
Lines I2cWrite(int address, const std::vector<int>& data, int quarter = 4) {
  Lines l(2);
  const auto step = [&](int scl, int sda) {
    l.Set(0, uint8_t(scl));
    l.Set(1, uint8_t(sda));
    l.Hold(size_t(quarter));
  };
  step(1, 1);
  step(1, 0);
  int sda = 0;
  std::vector<int> bytes = {address << 1};
  bytes.insert(bytes.end(), data.begin(), data.end());
  for (int byte : bytes) {
    for (int b = 8; b >= 0; --b) {
      const int bit = b == 0 ? 0 : (byte >> (b - 1)) & 1;  // the ninth is the ACK
      step(0, sda);
      sda = bit;
      step(0, sda);
      step(1, sda);
      step(1, sda);
    }
  }
  step(0, sda);
  step(0, 0);
  step(1, 0);
  step(1, 1);
  step(1, 1);
  return l;
}

TEST(DecodeRuns, I2cAddressAndDataCarryTheirValues) {
  const Lines l = I2cWrite(0x3C, {0xA5, 0x00, 0xFF});
  const DecodeOutcome out = Decode(Spec("i2c:scl=1:sda=2"), FromLevels(l.level, 1e6));
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(Values(out, "address"), (std::vector<int64_t>{0x3C}));
  EXPECT_EQ(Values(out, "data"), (std::vector<int64_t>{0xA5, 0x00, 0xFF}));
  // The unshifted form still gives the 7-bit address as the value.
  EXPECT_EQ(Values(Decode(Spec("i2c:scl=1:sda=2:address_format=unshifted"), FromLevels(l.level, 1e6)), "address"),
            (std::vector<int64_t>{0x3C}));
  int starts = 0, stops = 0;
  for (const auto& a : out.annotations) {
    starts += a.row == "start";
    stops += a.row == "stop";
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(stops, 1);
  // Lines swapped: no address comes out of it.
  EXPECT_TRUE(Values(Decode(Spec("i2c:scl=2:sda=1"), FromLevels(l.level, 1e6)), "address").empty());
}

TEST(DecodeRuns, SpiClockAndOneDataLine) {
  // Mode 0, MSB first: data set while the clock is low, sampled on its rise.
  Lines l(2, 0);
  l.Hold(8);
  const std::vector<int> sent = {0x5A, 0x81, 0x3C};
  for (int byte : sent) {
    for (int b = 7; b >= 0; --b) {
      l.Set(1, uint8_t((byte >> b) & 1));
      l.Hold(4);
      l.Set(0, 1);
      l.Hold(4);
      l.Set(0, 0);
    }
  }
  l.Hold(8);
  const DecodeOutcome out = Decode(Spec("spi:clk=1:mosi=2"), FromLevels(l.level, 1e6));
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(Values(out, "mosi-data"), (std::vector<int64_t>{0x5A, 0x81, 0x3C}));
}

TEST(DecodeRuns, OneWireResetPresenceAndBytesThroughTheStack) {
  // Standard speed at 1 MHz (a sample a microsecond): reset, presence, then
  // the ROM command 0x33 least significant bit first.
  Lines l(1);
  const auto low = [&](size_t us, size_t total) {
    l.Set(0, 0);
    l.Hold(us);
    l.Set(0, 1);
    l.Hold(total - us);
  };
  l.Hold(100);
  low(500, 500);  // reset
  l.Hold(30);
  low(120, 600);  // presence, and the rest of the 480 µs it may take
  for (int b = 0; b < 8; ++b) low((0x33 >> b) & 1 ? 6 : 60, 70);
  l.Hold(200);
  const DecodeOutcome out = Decode(Spec("onewire_link:owr=1,onewire_network", 1), FromLevels(l.level, 1e6));
  ASSERT_EQ(out.error, "");
  bool reset = false, presence = false, rom = false;
  for (const auto& a : out.annotations) {
    reset |= a.decoder == "onewire_link" && a.texts.front().find("Reset") != std::string::npos;
    presence |= a.decoder == "onewire_link" && a.texts.front().find("Presence") != std::string::npos;
    rom |= a.decoder == "onewire_network" && a.texts.front().find("Read ROM") != std::string::npos;
  }
  EXPECT_TRUE(reset);
  EXPECT_TRUE(presence);
  EXPECT_TRUE(rom) << "no ROM command from the stacked decoder";
}

// A CAN 2.0A data frame, bit-stuffed, with its CRC-15.
std::vector<int> CanFrame(int id, const std::vector<int>& data) {
  std::vector<int> bits = {0};  // SOF
  for (int b = 10; b >= 0; --b) bits.push_back((id >> b) & 1);
  bits.insert(bits.end(), {0, 0, 0});  // RTR, IDE, r0
  for (int b = 3; b >= 0; --b) bits.push_back((int(data.size()) >> b) & 1);
  for (int byte : data)
    for (int b = 7; b >= 0; --b) bits.push_back((byte >> b) & 1);
  int crc = 0;
  for (int bit : bits) {
    const int next = bit ^ ((crc >> 14) & 1);
    crc = (crc << 1) & 0x7FFF;
    if (next) crc ^= 0x4599;
  }
  for (int b = 14; b >= 0; --b) bits.push_back((crc >> b) & 1);
  std::vector<int> stuffed;
  int run = 0, last = -1;
  for (int bit : bits) {
    stuffed.push_back(bit);
    run = bit == last ? run + 1 : 1;
    last = bit;
    if (run == 5) {
      stuffed.push_back(!bit);
      last = !bit;
      run = 1;
    }
  }
  // CRC delimiter, ACK slot (taken by a receiver), ACK delimiter, EOF, intermission.
  stuffed.insert(stuffed.end(), {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  return stuffed;
}

TEST(DecodeRuns, CanFrameDataBytes) {
  Lines l(1);
  l.Hold(200);
  for (int bit : CanFrame(0x123, {0xDE, 0xAD, 0x01})) {
    l.Set(0, uint8_t(bit));
    l.Hold(10);  // 100 kbit/s at 1 MHz
  }
  l.Set(0, 1);
  l.Hold(200);
  const DecodeOutcome out = Decode(Spec("can:can_rx=1:bitrate=100000", 1), FromLevels(l.level, 1e6));
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(Values(out, "data"), (std::vector<int64_t>{0xDE, 0xAD, 0x01}));
  bool warned = false;
  for (const auto& a : out.annotations) warned |= a.row == "warnings";
  EXPECT_FALSE(warned) << "the frame's CRC or stuffing was refused";
}

TEST(DecodeRuns, AFlatOrShortCaptureDecodesNothingWithoutError) {
  const std::vector<float> flat(1000, 3.3f), none;
  for (const auto& samples : {flat, none}) {
    const DecodeOutcome out = DecodeAnalog(Spec("uart:ch=1"), {samples, samples}, 1e6);
    EXPECT_EQ(out.error, "");
    EXPECT_TRUE(out.annotations.empty());
  }
}

}  // namespace
}  // namespace korvato::decode
