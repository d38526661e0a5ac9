// The Lua page's command rows: a row is sent at once as a Lua command in code
// page 936; a line too long for the instrument is not sent.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "base/cp936.h"
#include "link/frame.h"
#include "panels/lua_page.h"
#include "udp_peer.h"

namespace korvato::testing {
namespace {

TEST(LuaPage, CommandRowsGoOutAtOnceInCodePage936) {
  TFormTcp tcp;
  UdpPeer peer;
  peer.Attach(tcp);
  LuaPage page;
  page.SetLink(&tcp);
  auto* out = page.findChild<QPlainTextEdit*>(QStringLiteral("MemoLuaOut"));
  page.AddOutputLine(QStringLiteral("old"));

  const QString line = QStringLiteral("print(\"测试\")");
  page.findChild<QLineEdit*>(QStringLiteral("EditLua3"))->setText(line);
  page.findChild<QPushButton*>(QStringLiteral("Button10"))->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.WithFunction(kFnLuaCommand).empty(); }, 2000));
  const QByteArray text = ToCp936(line);
  const Bytes want =
      frame::LuaCommand(std::span(reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size())));
  const QByteArray got = peer.WithFunction(kFnLuaCommand).front();
  EXPECT_EQ(Bytes(got.begin(), got.end()), want);
  EXPECT_TRUE(out->toPlainText().isEmpty());  // "执行前清屏" is checked at first

  page.findChild<QLineEdit*>(QStringLiteral("EditLua16"))->setText(QString(2033, QLatin1Char('x')));
  page.findChild<QPushButton*>(QStringLiteral("Button41"))->click();
  QTest::qWait(200);
  EXPECT_EQ(peer.WithFunction(kFnLuaCommand).size(), 1u);
}

TEST(LuaPage, WordWrapBox) {
  LuaPage page;
  auto* out = page.findChild<QPlainTextEdit*>(QStringLiteral("MemoLuaOut"));
  auto* wrap = page.findChild<QCheckBox*>(QStringLiteral("CheckBoxLuaWordWrap"));
  page.CheckBoxLuaWordWrapClick();
  EXPECT_EQ(out->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  wrap->setChecked(false);
  EXPECT_EQ(out->lineWrapMode(), QPlainTextEdit::NoWrap);
}

}  // namespace
}  // namespace korvato::testing
