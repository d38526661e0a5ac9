// The settings page's rules without widgets: the fields of a found entry,
// the checks of the network parameters and the block they become, the clock
// block, the serial status line and messages.
#include <gtest/gtest.h>

#include "link/instrument_blocks.h"
#include "link/instrument_state.h"
#include "panels/found_device_text.h"
#include "panels/network_params.h"
#include "panels/serial_port_dialog.h"
#include "panels/serial_port_text.h"

namespace korvato::testing {
namespace {

TEST(SettingsTexts, FieldsOfAFoundEntry) {
  FoundDevice d;
  // Twelve bytes become six groups in array order, two digits a byte: 0x4B, 0x56 gives "4B56", and
  // 0x0A, 0xFF gives "0AFF" with its leading zero kept.
  d.cpuId = {0x4B, 0x56, 0x53, 0x49, 0x4D, 0x30, 0x00, 0x31, 0x10, 0x00, 0x0A, 0xFF};
  d.hardVer = 0x0102;
  d.softVer = 0xA215;
  d.mac = {0x02, 0x4B, 0x56, 0x00, 0x00, 0x0C};
  d.ip = {192, 168, 1, 211};
  d.mask = {255, 255, 255, 0};
  d.gateway = {192, 168, 1, 254};
  d.localPort = 30010;
  d.sysIp = {10, 0, 0, 9};
  // Top of the 16-bit range; a conversion through a signed 16-bit number would print -1 instead.
  d.sysPort = 65535;
  const FoundDeviceFields f = FieldsOf(d);
  EXPECT_EQ(f.cpuId, QStringLiteral("4B56 5349 4D30 0031 1000 0AFF"));
  EXPECT_EQ(f.hardVer, QStringLiteral("0102"));
  EXPECT_EQ(f.softVer, QStringLiteral("A215"));
  EXPECT_EQ(f.mac, QStringLiteral("02-4B-56-00-00-0C"));
  EXPECT_EQ(f.ip, QStringLiteral("192.168.1.211"));
  EXPECT_EQ(f.mask, QStringLiteral("255.255.255.0"));
  EXPECT_EQ(f.gateway, QStringLiteral("192.168.1.254"));
  EXPECT_EQ(f.localPort, QStringLiteral("30010"));
  EXPECT_EQ(f.sysIp, QStringLiteral("10.0.0.9"));
  EXPECT_EQ(f.sysPort, QStringLiteral("65535"));
}

// Starts from a set of texts that passes, changes one field per row and compares both the presence
// of a setup and the message. The unchanged set is then turned into its 16-bit words.
TEST(SettingsTexts, NetworkChecksInTheirOrderThenTheBlock) {
  const NetworkTexts good{QStringLiteral("192.168.1.50"), QStringLiteral("255.255.255.0"),
                          QStringLiteral("192.168.1.1"),  QStringLiteral("30010"),
                          QStringLiteral("192.168.1.9"),  QStringLiteral("30011")};
  // The rows pin the limits from both sides: the local port is accepted from 100 to 65535, with 99
  // and 65536 refused, while the system port may also be 0.
  const struct {
    QString NetworkTexts::*field;
    const char* text;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {&NetworkTexts::localIp, "192.168.1.300", "本机IP地址格式错误"},
      {&NetworkTexts::localIp, " 10.0.0.1 ", nullptr},  // spaces around a field are no fault
      {&NetworkTexts::netMask, "255.255.255", "子网掩码格式错误"},
      {&NetworkTexts::gateway, "-1.0.0.0", "网关地址格式错误"},
      {&NetworkTexts::localPort, "99", "本机端口号格式错误"},
      {&NetworkTexts::localPort, "100", nullptr},
      {&NetworkTexts::localPort, "65535", nullptr},
      {&NetworkTexts::localPort, "65536", "本机端口号格式错误"},
      {&NetworkTexts::localPort, "30010x", "本机端口号格式错误"},
      {&NetworkTexts::localPort, "", "本机端口号格式错误"},
      {&NetworkTexts::sysIp, "1.2.3.256", "管理系统IP地址格式错误"},
      {&NetworkTexts::sysPort, "0", nullptr},
      {&NetworkTexts::sysPort, "65535", nullptr},
      {&NetworkTexts::sysPort, "65536", "管理系统端口号格式错误"},
      {&NetworkTexts::sysPort, "-1", "管理系统端口号格式错误"},
      {&NetworkTexts::sysPort, "abc", "管理系统端口号格式错误"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each row, so that the fault of one row can't decide the message of the
    // next.
    NetworkTexts t = good;
    t.*c.field = QString::fromLatin1(c.text);
    const NetworkCheck r = CheckNetworkTexts(t);
    EXPECT_EQ(r.setup.has_value(), c.message == nullptr) << c.text;
    EXPECT_EQ(r.message, c.message ? QString::fromUtf8(c.message) : QString()) << c.text;
  }
  // Two faults: the first field's message wins.
  NetworkTexts two = good;
  // Set in the reverse of the checking order: the mask's message still comes out, so the order of
  // the checks decides and not that of the assignments.
  two.gateway = QStringLiteral("x");
  two.netMask = QStringLiteral("y");
  EXPECT_EQ(CheckNetworkTexts(two).message, QStringLiteral("子网掩码格式错误"));

  const auto r = CheckNetworkTexts(good);
  ASSERT_TRUE(r.setup);
  EXPECT_EQ(NetworkBlock(*r.setup),
            (std::array<uint16_t, 10>{0xC0A8, 0x0132, 0xFFFF, 0xFF00, 0xC0A8, 0x0101, 30010, 0xC0A8, 0x0109, 30011}));
}

TEST(SettingsTexts, ClockBlockInItsOrder) {
  // Every value takes a word of its own as a plain number: 2020 keeps all four digits, and 22 is
  // not packed into 0x22.
  EXPECT_EQ(ClockBlock({2020, 9, 22, 8, 5, 9}), (std::array<uint16_t, 6>{2020, 9, 22, 8, 5, 9}));
}

TEST(SettingsTexts, SerialStatusLineAndPortNames) {
  // Empty braces leave the port settings at their defaults, which show as 2000000 baud and no
  // parity.
  EXPECT_EQ(SerialStatusLine(true, QStringLiteral("/dev/ttyACM0"), {}),
            QStringLiteral("当前串口已打开:/dev/ttyACM0 波特率: 2000000   奇偶校验: 无校验"));
  EXPECT_EQ(SerialStatusLine(false, QStringLiteral("COM3"), {115200, SerialParity::Even}),
            QStringLiteral("当前串口已关闭:COM3 波特率: 115200   奇偶校验: 偶校验"));
  EXPECT_EQ(ParityName(SerialParity::Odd), QStringLiteral("奇校验"));
  EXPECT_EQ(ParityName(SerialParity::Mark), QString());
  EXPECT_EQ(ParityName(SerialParity::Space), QString());

  EXPECT_EQ(SerialPortNumberOf(QStringLiteral("COM7")), 7);
  // The device name counts from 0 but the result from 1, so ttyACM0 gives 1, while COM7 keeps its
  // 7. The two names below give no number at all.
  EXPECT_EQ(SerialPortNumberOf(QStringLiteral("/dev/ttyACM0")), 1);
  EXPECT_EQ(SerialPortNumberOf(QStringLiteral("/dev/ttyUSB0")), std::nullopt);
  EXPECT_EQ(SerialPortNumberOf(QStringLiteral("/tmp/korvato-tty")), std::nullopt);

  EXPECT_EQ(SerialPortDialog::PortItemText(QStringLiteral("/dev/ttyACM0"), QStringLiteral("KORVATO"), 0x0483, 0x5740),
            QStringLiteral("/dev/ttyACM0  (KORVATO, USB 0483:5740)"));
  // With neither description nor ids the bracketed part is left out altogether, not shown empty.
  EXPECT_EQ(SerialPortDialog::PortItemText(QStringLiteral("/dev/ttyS0"), QString(), std::nullopt, std::nullopt),
            QStringLiteral("/dev/ttyS0"));
}

TEST(SettingsTexts, RefusedPortSaysWhatToDo) {
  const QString busy = SerialFailureMessage(
      {QStringLiteral("/dev/ttyACM0"), true, SerialFailure::Kind::Permission, "Permission denied"});
  EXPECT_TRUE(busy.startsWith(QStringLiteral("无法打开串口 /dev/ttyACM0：Permission denied"))) << busy.toStdString();
#ifdef Q_OS_LINUX
  // On many Linux distributions serial devices belong to the group dialout, so a permission
  // failure has to name it there.
  EXPECT_TRUE(busy.contains(QStringLiteral("dialout"))) << busy.toStdString();
#endif
  const QString gone =
      SerialFailureMessage({QStringLiteral("COM9"), true, SerialFailure::Kind::NotFound, "No such file or directory"});
  // Joining a group can't bring back a port that isn't there, so the hint must depend on the kind
  // of failure.
  EXPECT_FALSE(gone.contains(QStringLiteral("dialout")));
}

}  // namespace
}  // namespace korvato::testing
