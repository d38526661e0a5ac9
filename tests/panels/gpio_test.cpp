// The GPIO panel: painting from the live words, and what each control writes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QToolButton>

#include "link/registers.h"
#include "panels/gpio_panel.h"
#include "panels/indicator.h"
#include "udp_peer.h"

namespace korvato::testing {
namespace {

TEST(GpioPanel, IndicatorsFollowTheirBits) {
  GpioPanel panel;
  const struct {
    quint16 live, out;
  } cases[] = {{0x0201, 0x0000}, {0x0000, 0x03FF}, {0xFC00, 0x0008}, {0x0155, 0x02AA}};
  for (const auto& c : cases) {
    panel.SetIndicators(c.live, c.out);
    for (int n = 0; n < 10; ++n) {
      auto* x = panel.findChild<Indicator*>(QStringLiteral("ShapeX%1").arg(n));
      auto* y = panel.findChild<Indicator*>(QStringLiteral("ShapeY%1").arg(n));
      EXPECT_EQ(x->color(), (c.live >> n & 1) ? QColor(Qt::red) : QColor(Qt::gray)) << c.live << " D" << n;
      EXPECT_EQ(y->color(), (c.out >> n & 1) ? QColor(Qt::red) : QColor(Qt::gray)) << c.out << " D" << n;
    }
  }
}

TEST(GpioPanel, ButtonsToggleTheirOwnStateAndBoxesWriteDirections) {
  TFormTcp tcp;
  UdpPeer peer;
  peer.Attach(tcp);
  GpioPanel panel;
  panel.SetLink(&tcp);
  // Whatever the output row shows, the button's own state decides.
  panel.SetIndicators(0, 0x0008);
  auto* d3 = panel.findChild<QToolButton*>(QStringLiteral("SpeedButtonY3"));
  auto* d7 = panel.findChild<QToolButton*>(QStringLiteral("SpeedButtonY7"));
  const std::vector<std::pair<QToolButton*, std::pair<uint16_t, uint8_t>>> clicks = {
      {d3, {3, 1}}, {d3, {3, 0}}, {d7, {7, 1}}, {d3, {3, 1}}};
  size_t n = 0;
  for (const auto& [button, want] : clicks) {
    button->click();
    ++n;
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.WithFunction(0x0F).size() >= n; }, 3000));
    const QByteArray f = peer.WithFunction(0x0F).back();
    EXPECT_EQ(Word(f, 2), want.first);
    EXPECT_EQ(Word(f, 4), 1);     // one coil
    EXPECT_EQ(uint8_t(f[6]), 1);  // one data byte
    EXPECT_EQ(uint8_t(f[7]), want.second);
  }

  auto* d9 = panel.findChild<QCheckBox*>(QStringLiteral("CheckBoxD9"));
  for (uint16_t want : {1, 0}) {
    d9->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto w = peer.WithFunction(0x06);
          return !w.empty() && Word(w.back(), 2) == 0x0149 && Word(w.back(), 4) == want;
        },
        3000))
        << want;
  }
}

}  // namespace
}  // namespace korvato::testing
