// When the link spins for a UDP reply, and the descriptor path it spins on.
#include <gtest/gtest.h>

#include <QUdpSocket>

#include "comm/reply_spin.h"

using namespace korvato;

namespace {

TEST(ReplySpin, SpinsOnlyWhileRecentRoundTripsWereShort) {
  SpinPolicy p;
  EXPECT_TRUE(p.ShouldSpin());  // nothing measured yet: try
  p.NoteRoundTrip(12'000);
  EXPECT_TRUE(p.ShouldSpin());
  p.NoteMiss();  // one late reply among fast ones does not stop it
  EXPECT_TRUE(p.ShouldSpin());
  int misses = 1;  // a peer that keeps missing soon does
  while (p.ShouldSpin() && misses < 20) p.NoteMiss(), ++misses;
  EXPECT_FALSE(p.ShouldSpin());
  EXPECT_LE(misses, 8);
  for (int i = 0; i < 3; ++i) p.NoteRoundTrip(2'000'000);  // WiFi, a busy instrument
  EXPECT_FALSE(p.ShouldSpin());
  // Fast answers again bring it back, gradually.
  int fast = 0;
  while (!p.ShouldSpin() && fast < 100) p.NoteRoundTrip(10'000), ++fast;
  EXPECT_GT(fast, 3);
  EXPECT_LT(fast, 100);
}

TEST(ReplySpin, DescriptorSendsAndReceivesWithTheSender) {
  QUdpSocket a, b;
  ASSERT_TRUE(a.bind(QHostAddress::LocalHost, 0));
  ASSERT_TRUE(b.bind(QHostAddress::LocalHost, 0));
  DatagramDescriptor da, db;
  da.Attach(a.socketDescriptor());
  db.Attach(b.socketDescriptor());
  uint8_t buf[64];
  QHostAddress from;
  EXPECT_EQ(db.TryReceive(buf, sizeof buf, from), -1);  // nothing waits: no block
  const uint8_t msg[3] = {1, 2, 3};
  ASSERT_TRUE(da.SendTo(msg, 3, QHostAddress(QHostAddress::LocalHost).toIPv4Address(), b.localPort()));
  ASSERT_TRUE(b.waitForReadyRead(10000));
  EXPECT_EQ(db.TryReceive(buf, sizeof buf, from), 3);
  EXPECT_EQ(buf[2], 3);
  EXPECT_EQ(from, QHostAddress(QHostAddress::LocalHost));
  DatagramDescriptor none;
  EXPECT_FALSE(none.SendTo(msg, 3, 0x7F000001, b.localPort()));
}

}  // namespace
