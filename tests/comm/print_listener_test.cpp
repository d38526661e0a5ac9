#include "comm/print_listener.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace korvato {
namespace {

void SendFrom(const char* from, quint16 to, const QByteArray& bytes) {
  QUdpSocket s;
  ASSERT_TRUE(s.bind(QHostAddress(QString::fromLatin1(from)), 0)) << from;
  ASSERT_EQ(s.writeDatagram(bytes, QHostAddress::LocalHost, to), bytes.size());
}

TEST(PrintListener, TakesThePrintsOfTheChosenInstrumentOnly) {
  PrintListener listener;
  ASSERT_TRUE(listener.Listen(QHostAddress(QStringLiteral("127.0.0.1")), 0)) << listener.ErrorString().toStdString();
  QSignalSpy printed(&listener, &PrintListener::printed);
  SendFrom("127.0.0.1", listener.Port(), "\xB2\xE2\xCA\xD4\n");
  SendFrom("127.0.0.2", listener.Port(), "stranger\n");
  // Loopback keeps the order: once this one is in, the stranger's was read.
  SendFrom("127.0.0.1", listener.Port(), "end");
  ASSERT_TRUE(QTest::qWaitFor([&] { return printed.count() >= 2; }, 20000));
  ASSERT_EQ(printed.count(), 2);
  EXPECT_EQ(printed.at(0).at(0).toByteArray(), QByteArray("\xB2\xE2\xCA\xD4\n"));
  EXPECT_EQ(printed.at(1).at(0).toByteArray(), QByteArray("end"));
  EXPECT_LT(listener.QuietMs(), 5000);
  EXPECT_EQ(listener.Dropped(), 1u);
  EXPECT_EQ(listener.LastStranger(), QHostAddress(QStringLiteral("127.0.0.2")));

  // Another instrument on loopback: the same socket, the filter moves.
  const quint16 port = listener.Port();
  ASSERT_TRUE(listener.SetInstrument(QHostAddress(QStringLiteral("127.0.0.2"))));
  EXPECT_EQ(listener.Port(), port);
  SendFrom("127.0.0.1", port, "old one");
  SendFrom("127.0.0.2", port, "new one");
  ASSERT_TRUE(QTest::qWaitFor([&] { return printed.count() >= 3; }, 20000));
  EXPECT_EQ(printed.at(2).at(0).toByteArray(), QByteArray("new one"));
  EXPECT_EQ(listener.Dropped(), 2u);
}

// The port a fleet shares: every instrument's prints, each with its sender.
TEST(PrintListener, ListeningToAllHandsOutEveryPrintWithItsSender) {
  PrintListener listener;
  ASSERT_TRUE(listener.ListenToAll(QHostAddress::LocalHost, 0)) << listener.ErrorString().toStdString();
  QSignalSpy printed(&listener, &PrintListener::printedBy);
  SendFrom("127.0.0.2", listener.Port(), "two");
  SendFrom("127.0.0.3", listener.Port(), "three");
  ASSERT_TRUE(QTest::qWaitFor([&] { return printed.count() >= 2; }, 20000));
  EXPECT_EQ(printed.at(0).at(0).toByteArray(), QByteArray("two"));
  EXPECT_EQ(printed.at(0).at(1).value<QHostAddress>(), QHostAddress(QStringLiteral("127.0.0.2")));
  EXPECT_EQ(printed.at(1).at(1).value<QHostAddress>(), QHostAddress(QStringLiteral("127.0.0.3")));
  EXPECT_EQ(listener.Dropped(), 0u);
}

TEST(PrintListener, DatagramsTheKernelDroppedAreCountedBeforeTheNextPrint) {
  PrintListener listener;
  ASSERT_TRUE(listener.Listen(QHostAddress::LocalHost, 0));
  QSignalSpy printed(&listener, &PrintListener::printed);
  QSignalSpy lost(&listener, &PrintListener::lost);
  // Far more than the receive buffer holds, sent while nothing reads.
  constexpr int kBurst = 6000;
  QUdpSocket s;
  ASSERT_TRUE(s.bind(QHostAddress::LocalHost, 0));
  const QByteArray payload(4000, 'p');
  // Counted as sent: a send the sender's own kernel refused never reached the listener.
  int sent = 0;
  for (int i = 0; i < kBurst; ++i) sent += s.writeDatagram(payload, QHostAddress::LocalHost, listener.Port()) > 0;
  ASSERT_TRUE(QTest::qWaitFor([&] { return printed.count() > 0; }, 20000));
  QTest::qWait(100);
  // The next datagram brings the kernel's count of what it dropped.
  ASSERT_GT(s.writeDatagram("end", QHostAddress::LocalHost, listener.Port()), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !printed.isEmpty() && printed.last().at(0).toByteArray() == "end"; }, 20000));
  quint64 stated = 0;
  for (const auto& signal : lost) stated += signal.at(0).toULongLong();
  EXPECT_GT(stated, 0u);
  EXPECT_EQ(stated, listener.Lost());
  EXPECT_EQ(quint64(printed.count()) + stated, quint64(sent + 1));
  // A relay on the port's behalf hands its datagrams in the same way.
  listener.Receive("relayed", QHostAddress::LocalHost);
  EXPECT_EQ(printed.last().at(0).toByteArray(), QByteArray("relayed"));
}

TEST(PrintListener, APortInUseSaysSo) {
  PrintListener first, second;
  ASSERT_TRUE(first.Listen(QHostAddress::LocalHost, 0));
  EXPECT_FALSE(second.Listen(QHostAddress::LocalHost, first.Port()));
  EXPECT_FALSE(second.IsListening());
  EXPECT_FALSE(second.ErrorString().isEmpty());
  const quint16 port = first.Port();
  first.Close();
  EXPECT_FALSE(first.IsListening());
  EXPECT_TRUE(second.Listen(QHostAddress::LocalHost, port));
}

}  // namespace
}  // namespace korvato
