// The outputs panel: the waveform block, the DC outputs and the supply box;
// the boxes typed into as a user does, and the texts that are no number;
// against the synchronous fake link, so the frames are there at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "link/registers.h"
#include "panels/message_hook.h"
#include "panels/outputs_panel.h"
#include "panels/value_box.h"
#include "tests/support/fake_link.h"
#include "udp_peer.h"

namespace korvato::testing {
namespace {

class OutputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.SetLink(&link);
    panel.FillWaveformBoxes();
    old = SetMessageHook([this](QWidget*, const QString& text) { messages << text; });
  }
  void TearDown() override { SetMessageHook(old); }
  enum class Finish { kNone, kEnter, kFocusOut };
  // Types into a box as a user does: click in, select what is there, type,
  // then Enter or move on to the next control.
  void Type(const char* box, const QString& text, Finish finish) {
    if (!panel.isVisible()) {
      panel.show();
      panel.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    }
    auto* b = Find<ValueBox>(box);
    ASSERT_NE(b, nullptr) << box;
    b->setFocus();
    b->lineEdit()->selectAll();
    QTest::keyClicks(b, text);
    if (finish == Finish::kEnter) QTest::keyClick(b, Qt::Key_Return);
    if (finish == Finish::kFocusOut) Find<QPushButton>("ButtonWaveStop")->setFocus();
  }
  // Waveform blocks sent since `from`, after the link had time to send them.
  std::vector<QByteArray> BlocksFrom(size_t from) {
    auto frames = WithFunction(0x10);
    frames.erase(frames.begin(), frames.begin() + std::ptrdiff_t(std::min(from, frames.size())));
    return frames;
  }
  template <typename W>
  W* Find(const char* name) {
    return panel.findChild<W*>(QString::fromLatin1(name));
  }
  // Frames of one function code after the link had time to send them.
  std::vector<QByteArray> Sent(uint8_t fn, size_t atLeast) {
    EXPECT_GE(WithFunction(fn).size(), atLeast) << "frames of function " << int(fn);
    return WithFunction(fn);
  }
  // The frames the instrument would get, of one function code.
  std::vector<QByteArray> WithFunction(uint8_t fn) const {
    std::vector<QByteArray> out;
    for (const Bytes& f : link.frames())
      if (f.size() > 1 && f[1] == fn) out.emplace_back(reinterpret_cast<const char*>(f.data()), qsizetype(f.size()));
    return out;
  }
  test::FakeLink link;
  OutputsPanel panel;
  QStringList messages;
  MessageHook old;
};

TEST_F(OutputsTest, WaveformLevelsAndFrequencyTravelAsTheInstrumentReadsThem) {
  const struct {
    const char* vpp;
    const char* offset;
    const char* freq;
    int16_t low, high;
    uint16_t freqHi, freqLo;
  } cases[] = {{"10000", "0", "2000", -5000, 5000, 0, 2000},
               {"101", "0", "100000", -50, 50, 0x0001, 0x86A0},
               {"101", "-3", "7", -53, 47, 0, 7}};
  for (const auto& c : cases) {
    // Typed while the output is off, so that only the start sends.
    panel.ButtonWaveStopClick();
    Find<QComboBox>("ComboBoxDacVpp")->setCurrentText(QString::fromLatin1(c.vpp));
    Find<QComboBox>("ComboBoxDacOffset")->setCurrentText(QString::fromLatin1(c.offset));
    Find<QComboBox>("ComboBoxSqrFreq")->setCurrentText(QString::fromLatin1(c.freq));
    const size_t before = Sent(0x10, 0).size();
    panel.ButtonWaveStartClick();
    const auto frames = Sent(0x10, before + 1);
    ASSERT_EQ(frames.size(), before + 1);
    const QByteArray& f = frames.back();
    ASSERT_EQ(Word(f, 2), DAC_WAVE_MODE);
    ASSERT_EQ(Word(f, 4), 10);
    EXPECT_EQ(int16_t(Word(f, 7 + 4)), c.low) << c.vpp;
    EXPECT_EQ(int16_t(Word(f, 7 + 6)), c.high) << c.vpp;
    EXPECT_EQ(Word(f, 7 + 8), c.freqHi);
    EXPECT_EQ(Word(f, 7 + 10), c.freqLo);
    EXPECT_EQ(Word(f, 7 + 18), 1);  // on
  }
  EXPECT_EQ(Find<QLabel>("LabelDacState")->text(), QStringLiteral("输出已打开"));
}

// A box whose text is no number (or does not fit where it goes) is marked
// with the reason and nothing is sent; no message box takes the keys.
TEST_F(OutputsTest, ABoxWithNoNumberIsMarkedAndSendsNothing) {
  const struct {
    const char* box;
    const char* good;  // typed back afterwards
  } boxes[] = {{"ComboBoxWaveType", "1"},
               {"ComboBoxDacVpp", "10000"},
               {"ComboBoxDacOffset", "0"},
               {"ComboBoxSqrFreq", "2000"},
               {"ComboBoxDuty", "50"}};
  for (const auto& [box, good] : boxes) {
    auto* b = Find<ValueBox>(box);
    Type(box, QStringLiteral("12a"), Finish::kEnter);
    EXPECT_TRUE(b->refused()) << box;
    EXPECT_TRUE(b->toolTip().contains(QStringLiteral("12a"))) << box;
    panel.ButtonWaveStartClick();
    EXPECT_TRUE(b->refused()) << box;
    Type(box, QString::fromLatin1(good), Finish::kEnter);
    EXPECT_FALSE(b->refused()) << box;
  }
  EXPECT_TRUE(BlocksFrom(0).empty());
  EXPECT_EQ(Find<QLabel>("LabelDacState")->text(), QStringLiteral("输出关闭"));
  EXPECT_FALSE(panel.outputOn());
  EXPECT_TRUE(messages.isEmpty());
}

// A number outside the box's list is refused with the span it takes; a text
// that is no number is called so, a negative number never is.
TEST_F(OutputsTest, NumbersOutsideTheListAreRefusedWithTheirSpan) {
  const struct {
    const char* box;
    const char* text;
    const char* reason;
  } cases[] = {{"ComboBoxDacVpp", "-2000", "“-2000”超出范围 0 … 20000"},
               {"ComboBoxDacVpp", "30000", "“30000”超出范围 0 … 20000"},
               {"ComboBoxDacOffset", "20000", "“20000”超出范围 -10000 … 10000"},
               {"ComboBoxDuty", "-1", "“-1”超出范围 0 … 100"},
               {"ComboBoxDuty", "150", "“150”超出范围 0 … 100"},
               {"ComboBoxSqrFreq", "150000", "“150000”超出范围 0 … 100000"},
               {"ComboBoxDacVpp", "1.5", "“1.5”不是有效的整数值"}};
  for (const auto& c : cases) {
    panel.FillWaveformBoxes();
    Type(c.box, QString::fromUtf8(c.text), Finish::kEnter);
    panel.ButtonWaveStartClick();
    EXPECT_EQ(Find<ValueBox>(c.box)->refusal(), QString::fromUtf8(c.reason)) << c.box << " " << c.text;
  }
  EXPECT_TRUE(BlocksFrom(0).empty());
  EXPECT_FALSE(panel.outputOn());
  // The ends of the lists are taken.
  panel.FillWaveformBoxes();
  Type("ComboBoxDacVpp", QStringLiteral("20000"), Finish::kEnter);
  Type("ComboBoxDacOffset", QStringLiteral("10000"), Finish::kEnter);
  panel.ButtonWaveStartClick();
  const auto blocks = BlocksFrom(0);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(int16_t(Word(blocks[0], 7 + 6)), 20000);
  EXPECT_TRUE(messages.isEmpty());
}

// Stopping is a safety action: a refused box keeps its mark, the output goes
// off with the last values the boxes gave.
TEST_F(OutputsTest, StopAlwaysStops) {
  panel.ButtonWaveStartClick();
  for (const char* box : {"ComboBoxDacVpp", "ComboBoxWaveType", "ComboBoxDuty"}) {
    panel.ButtonWaveStartClick();
    Type(box, QStringLiteral("abc"), Finish::kEnter);
    const size_t before = WithFunction(0x10).size();
    panel.ButtonWaveStopClick();
    const auto blocks = BlocksFrom(before);
    ASSERT_EQ(blocks.size(), 1u) << box;
    EXPECT_EQ(Word(blocks[0], 7 + 18), 0) << box;      // off
    EXPECT_EQ(int16_t(Word(blocks[0], 7 + 6)), 5000);  // the last valid high level
    EXPECT_TRUE(Find<ValueBox>(box)->refused()) << box;
    EXPECT_EQ(Find<QLabel>("LabelDacState")->text(), QStringLiteral("输出已关闭"));
    EXPECT_FALSE(panel.outputOn());
    panel.FillWaveformBoxes();
  }
  EXPECT_TRUE(messages.isEmpty());
}

// With the output on, a typed value is sent once, when it is finished: on
// Enter or when the box loses the focus, never key by key.
TEST_F(OutputsTest, TypedValuesGoOutOnceFinished) {
  const struct {
    const char* box;
    const char* text;
    Finish finish;
    int word;       // register of the block to check, from DAC_WAVE_MODE
    int16_t value;  // its value in the one block sent
  } cases[] = {
      {"ComboBoxDacOffset", "-500", Finish::kEnter, 2, -5500},  // low = -500 - 10000 / 2
      {"ComboBoxDacOffset", "-500", Finish::kFocusOut, 3, 4500},
      {"ComboBoxDacOffset", "-100", Finish::kEnter, 2, -5100},
      {"ComboBoxDacVpp", "101", Finish::kEnter, 3, 50},
      {"ComboBoxSqrFreq", "7", Finish::kEnter, 5, 7},
      {"ComboBoxDuty", "33", Finish::kFocusOut, 6, 33},
      {"ComboBoxWaveType", "3", Finish::kEnter, 1, 3},
      {"ComboBoxWaveType", "0", Finish::kFocusOut, 1, 0},
  };
  for (const auto& c : cases) {
    panel.FillWaveformBoxes();
    panel.ButtonWaveStartClick();
    const size_t before = WithFunction(0x10).size();
    ASSERT_EQ(BlocksFrom(before - 1).size(), 1u);
    Type(c.box, QString::fromUtf8(c.text), Finish::kNone);
    EXPECT_TRUE(BlocksFrom(before).empty()) << c.box << " " << c.text;
    EXPECT_FALSE(Find<ValueBox>(c.box)->refused()) << c.box;
    Type(c.box, QString(), c.finish);  // the finishing key or focus change alone
    auto blocks = BlocksFrom(before);
    ASSERT_EQ(blocks.size(), 1u) << c.box << " " << c.text;
    EXPECT_EQ(int16_t(Word(blocks[0], 7 + 2 * c.word)), c.value) << c.box << " " << c.text;
    EXPECT_EQ(Word(blocks[0], 7 + 18), 1);
    // Enter again, or leaving the box, finds nothing new to send.
    Type(c.box, QString(), Finish::kEnter);
    Type(c.box, QString(), Finish::kFocusOut);
    EXPECT_EQ(BlocksFrom(before).size(), 1u) << c.box << " " << c.text;
  }
  EXPECT_EQ(Find<QComboBox>("ComboBoxWaveType")->currentText(), QStringLiteral("0-无波形"));
  EXPECT_TRUE(messages.isEmpty());
}

// A negative offset typed key by key with the output on: nothing goes out
// and no message box opens until it is finished.
TEST_F(OutputsTest, UnfinishedTextsSendNothing) {
  panel.ButtonWaveStartClick();
  const size_t before = WithFunction(0x10).size();
  auto* offset = Find<ValueBox>("ComboBoxDacOffset");
  Type("ComboBoxDacOffset", QString(), Finish::kNone);
  for (const char* key : {"-", "5", "0", "0"}) {
    QTest::keyClicks(offset, QString::fromLatin1(key));
    EXPECT_TRUE(BlocksFrom(before).empty()) << key;
    EXPECT_FALSE(offset->refused()) << key;
  }
  EXPECT_EQ(offset->currentText(), QStringLiteral("-500"));
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  QTest::keyClick(offset, Qt::Key_Return);
  const auto blocks = BlocksFrom(before);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(int16_t(Word(blocks[0], 7 + 4)), -5500);
  // At start-up Enter on the offset's "0" keeps it and sends nothing.
  panel.ButtonWaveStopClick();
  panel.FillWaveformBoxes();
  const size_t stopped = WithFunction(0x10).size();
  Type("ComboBoxDacOffset", QString(), Finish::kEnter);
  EXPECT_EQ(offset->currentText(), QStringLiteral("0"));
  EXPECT_TRUE(BlocksFrom(stopped).empty());
}

// An item chosen from the list (here with the arrow keys) counts at once; a
// typed "abc" is refused and sends nothing.
TEST_F(OutputsTest, ChosenItemsCountAtOnce) {
  panel.ButtonWaveStartClick();
  const size_t before = WithFunction(0x10).size();
  Type("ComboBoxDuty", QString(), Finish::kNone);
  QTest::keyClick(Find<ValueBox>("ComboBoxDuty"), Qt::Key_Down);
  auto blocks = BlocksFrom(before);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(Word(blocks[0], 7 + 12), 51);
  Type("ComboBoxDacVpp", QStringLiteral("abc"), Finish::kEnter);
  EXPECT_TRUE(Find<ValueBox>("ComboBoxDacVpp")->refused());
  EXPECT_EQ(BlocksFrom(before).size(), 1u);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(OutputsTest, DutyChangeWhileOffSendsNothingWhileOnRestarts) {
  Type("ComboBoxDuty", QStringLiteral("30"), Finish::kEnter);
  EXPECT_TRUE(BlocksFrom(0).empty());
  panel.ButtonWaveStartClick();
  Type("ComboBoxDuty", QStringLiteral("40"), Finish::kEnter);
  const auto frames = Sent(0x10, 2);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(Word(frames[0], 7 + 12), 30);
  EXPECT_EQ(Word(frames[1], 7 + 12), 40);
  panel.ButtonWaveStopClick();
  EXPECT_EQ(Word(Sent(0x10, 3).back(), 7 + 18), 0);
  EXPECT_EQ(Find<QLabel>("LabelDacState")->text(), QStringLiteral("输出已关闭"));
}

// The DC boxes take what their presets span; anything else is marked and
// nothing goes out. Enter applies as the button does.
TEST_F(OutputsTest, DcEditsTakeTheirPresetsSpan) {
  const struct {
    const char* edit;
    const char* text;
    int sent;  // -1: refused
    const char* reason;
  } cases[] = {{"EditDacInput", "1500", 1500, ""},
               {"EditDacInput", "-2000", 0xF830, ""},
               {"EditDacInput", "40000", -1, "“40000”超出范围 -12000 … 12000"},
               {"EditDacInput", "1.5", -1, "“1.5”不是有效的整数值"},
               {"EditDacInput", "0x10", -1, "“0x10”不是有效的整数值"},
               {"EditDacInput", "abc", -1, "“abc”不是有效的整数值"},
               {"EditDacInput", "", -1, "“”不是有效的整数值"},
               {"EditDacCurr", "-1", -1, "“-1”超出范围 0 … 21000"},
               {"EditDacCurr", "21000", 21000, ""}};
  size_t n = 0;
  for (const auto& c : cases) {
    auto* edit = Find<QLineEdit>(c.edit);
    if (!panel.isVisible()) {
      panel.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    edit->setFocus();
    edit->setText(QString::fromLatin1(c.text));
    QTest::keyClick(edit, Qt::Key_Return);
    if (c.sent >= 0) ++n;
    const auto writes = WithFunction(0x06);
    ASSERT_EQ(writes.size(), n) << c.text;
    if (c.sent >= 0) EXPECT_EQ(Word(writes.back(), 4), c.sent) << c.text;
    EXPECT_EQ(edit->toolTip(), QString::fromUtf8(c.reason)) << c.text;
  }
  // Only the first DC output had to switch the waveform off.
  EXPECT_EQ(WithFunction(0x10).size(), 1u);
  EXPECT_TRUE(messages.isEmpty());
}

// Clicks faster than replies, on a link that holds them as the real one
// does: the DC value waits behind the waveform block it needs, and two values
// clicked while the block waits both arrive, in order.
TEST_F(OutputsTest, DcValuesClickedBeforeTheBlockIsAnsweredAllFollowIt) {
  link.HoldReplies(true);
  Find<QLineEdit>("EditDacInput")->setText(QStringLiteral("1500"));
  panel.ButtonDacVoltClick();
  Find<QLineEdit>("EditDacInput")->setText(QStringLiteral("1600"));
  panel.ButtonDacVoltClick();
  ASSERT_EQ(WithFunction(0x10).size(), 1u);
  EXPECT_TRUE(WithFunction(0x06).empty()) << "a DC value overtook the block it needs";
  while (link.Reply()) {
  }
  const auto writes = WithFunction(0x06);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(Word(writes[0], 4), 1500);
  EXPECT_EQ(Word(writes[1], 4), 1600);
  for (const auto& r : link.requests()) EXPECT_EQ(r.lane, Lane::InOrder);

  // The supply is one value: of those chosen while one is on its way, only the
  // latest follows it.
  link.Clear();
  for (const char* volts : {"2.0", "3.0", "5.0"}) {
    Find<ValueBox>("ComboBoxTVCC")->setEditText(QString::fromLatin1(volts));
    panel.ComboBoxTVCCSelect();
  }
  while (link.Reply()) {
  }
  const auto supply = WithFunction(0x06);
  ASSERT_EQ(supply.size(), 2u);
  EXPECT_EQ(Word(supply[0], 4), 2000);
  EXPECT_EQ(Word(supply[1], 4), 5000);
}

TEST_F(OutputsTest, CurrentPresetFillsItsEditAndWrites) {
  QPushButton* preset = nullptr;
  for (auto* b : panel.findChildren<QPushButton*>())
    if (b->objectName() == QStringLiteral("ButtonDacCurr_21000")) preset = b;
  ASSERT_NE(preset, nullptr);
  preset->click();
  EXPECT_EQ(Find<QLineEdit>("EditDacCurr")->text(), QStringLiteral("21000"));
  const auto writes = Sent(0x06, 1);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(Word(writes[0], 2), DAC_CURR_UA);
  EXPECT_EQ(Word(writes[0], 4), 21000);
  EXPECT_EQ(OutputsPanel::VoltagePresets().size(), 31);
  EXPECT_EQ(OutputsPanel::CurrentPresets().size(), 31);
}

// The supply box takes typed values as well as its items.
TEST_F(OutputsTest, TvccBox) {
  auto* tvcc = Find<ValueBox>("ComboBoxTVCC");
  EXPECT_EQ(tvcc->currentText(), QStringLiteral("3.3"));
  const struct {
    const char* text;
    Finish finish;
    int sent;  // -1: refused, -2: nothing happens
  } cases[] = {{"2.0", Finish::kEnter, 2000},     {"3.3", Finish::kEnter, 3300}, {"0", Finish::kEnter, 0},
               {"1.25", Finish::kFocusOut, 1250}, {"", Finish::kEnter, -2},      {"3,3x", Finish::kEnter, -1},
               {"-1", Finish::kEnter, -1},        {"2.8", Finish::kEnter, 2800}};
  size_t n = 0;
  for (const auto& c : cases) {
    Type("ComboBoxTVCC", QString::fromLatin1(c.text), c.finish);
    if (c.sent >= 0) {
      const auto writes = Sent(0x06, ++n);
      ASSERT_EQ(writes.size(), n) << c.text;
      EXPECT_EQ(Word(writes.back(), 2), TVCC_SET_MV);
      EXPECT_EQ(Word(writes.back(), 4), c.sent) << c.text;
    }
    if (c.sent != -2) {
      EXPECT_EQ(tvcc->refused(), c.sent == -1) << c.text;
    }
  }
  // An item chosen again is sent again.
  // (One key at a time: the mailbox keeps only the last of two quick posts.)
  for (const auto& [key, mv] : {std::pair{Qt::Key_Down, 3000}, {Qt::Key_Up, 2800}}) {
    QTest::keyClick(tvcc, key);
    const auto writes = Sent(0x06, ++n);
    ASSERT_EQ(writes.size(), n);
    EXPECT_EQ(Word(writes.back(), 4), mv);
  }
  EXPECT_TRUE(messages.isEmpty());
}

// Past the list's 5.0 V the supply goes out only on the user's word; a
// negative value is refused with the span, not called no number.
TEST_F(OutputsTest, TvccAboveTheListAsksFirst) {
  QStringList asked;
  bool yes = false;
  const ConfirmHook oldConfirm = SetConfirmHook([&](QWidget*, const QString& text) {
    asked << text;
    return yes;
  });
  auto* tvcc = Find<ValueBox>("ComboBoxTVCC");
  Type("ComboBoxTVCC", QStringLiteral("-1"), Finish::kEnter);
  EXPECT_EQ(tvcc->refusal(), QStringLiteral("“-1”超出范围 0 … 65.535"));
  Type("ComboBoxTVCC", QStringLiteral("5.0"), Finish::kEnter);
  Type("ComboBoxTVCC", QStringLiteral("12"), Finish::kEnter);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], QStringLiteral("TVCC 12 V 高于 5.0 V，可能损坏目标板。仍然输出？"));
  yes = true;
  Type("ComboBoxTVCC", QStringLiteral("5.5"), Finish::kEnter);
  const auto writes = WithFunction(0x06);
  ASSERT_EQ(writes.size(), 2u);  // 5.0 and, confirmed, 5.5; never the 12
  EXPECT_EQ(Word(writes[0], 4), 5000);
  EXPECT_EQ(Word(writes[1], 4), 5500);
  EXPECT_EQ(asked.size(), 2);
  SetConfirmHook(oldConfirm);
}

TEST_F(OutputsTest, BoxesAfterStartUp) {
  const struct {
    const char* box;
    int count;
    const char* selected;
  } cases[] = {{"ComboBoxWaveType", 4, "1-正弦波"}, {"ComboBoxDacVpp", 201, "10000"},
               {"ComboBoxDacOffset", 201, "0"},     {"ComboBoxSqrFreq", 128, "2000"},
               {"ComboBoxDuty", 101, "50"},         {"ComboBoxSqrCount", 19, "无限（循环输出）"}};
  for (const auto& c : cases) {
    auto* b = Find<QComboBox>(c.box);
    EXPECT_EQ(b->count(), c.count) << c.box;
    EXPECT_EQ(b->currentText(), QString::fromUtf8(c.selected)) << c.box;
    EXPECT_EQ(b->itemText(b->currentIndex()), b->currentText()) << c.box;  // the arrow keys start there
  }
  EXPECT_EQ(Find<QComboBox>("ComboBoxSqrFreq")->currentIndex(), 110);
}

}  // namespace
}  // namespace korvato::testing
