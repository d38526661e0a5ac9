/*
 * Pins the exact wording of both refusals, with the refused text quoted back inside the message.
 */
#include "panels/number_messages.h"

#include <gtest/gtest.h>

namespace korvato {
namespace {

TEST(NumberMessages, NameTheRefusedText) {
  EXPECT_EQ(NotAnIntegerMessage(QStringLiteral("x1")), QStringLiteral("“x1”不是有效的整数值"));
  EXPECT_EQ(NotANumberMessage(QStringLiteral("3,3")), QStringLiteral("“3,3”不是有效的浮点数值"));
}

}  // namespace
}  // namespace korvato
