// The GPIO panel: painting from the live words, and what each control writes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QToolButton>

#include "link/frame.h"
#include "link/registers.h"
#include "panels/gpio_panel.h"
#include "panels/indicator.h"
#include "tests/support/fake_link.h"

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

// Against the synchronous fake link: each control's frame, at once.
TEST(GpioPanel, ButtonsToggleTheirOwnStateAndBoxesWriteDirections) {
  test::FakeLink link;
  GpioPanel panel;
  panel.SetLink(&link, &link);
  // Whatever the output row shows, the button's own state decides.
  emit link.linkEvent(Measurements{.gpioLive = 0, .gpioOut = 0x0008});
  auto* d3 = panel.findChild<QToolButton*>(QStringLiteral("SpeedButtonY3"));
  auto* d7 = panel.findChild<QToolButton*>(QStringLiteral("SpeedButtonY7"));
  for (QToolButton* b : {d3, d3, d7, d3}) b->click();
  auto* d9 = panel.findChild<QCheckBox*>(QStringLiteral("CheckBoxD9"));
  d9->click();
  d9->click();
  const uint8_t on = 1, off = 0;
  EXPECT_EQ(link.frames(), (std::vector<Bytes>{frame::WriteCoils(3, 1, {&on, 1}), frame::WriteCoils(3, 1, {&off, 1}),
                                               frame::WriteCoils(7, 1, {&on, 1}), frame::WriteCoils(3, 1, {&on, 1}),
                                               frame::WriteRegister(0x0149, 1), frame::WriteRegister(0x0149, 0)}));
  // The live words of the measurement block paint the lamps.
  emit link.linkEvent(Measurements{.gpioLive = 0x0201, .gpioOut = 0});
  EXPECT_EQ(panel.findChild<Indicator*>(QStringLiteral("ShapeX9"))->color(), QColor(Qt::red));
  EXPECT_EQ(panel.findChild<Indicator*>(QStringLiteral("ShapeX1"))->color(), QColor(Qt::gray));
}

}  // namespace
}  // namespace korvato::testing
