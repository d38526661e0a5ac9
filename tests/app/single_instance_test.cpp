// One korvato-app per application folder.
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace korvato {
namespace {

using Claim = SingleInstance::Claim;

// A second start runs in its own thread, as it would in its own process,
// while this thread stays busy and runs no events, as the first process does
// while it seeds its folder and builds its windows: the answer must not wait
// for them.
Claim ClaimElsewhere(const QString& folder, qint64* owner = nullptr) {
  Claim c = Claim::OtherBusy;
  std::unique_ptr<QThread> second(QThread::create([&] {
    SingleInstance other(folder);
    c = other.claim();
    if (owner) *owner = other.ownerPid();
  }));
  second->start();
  second->wait();
  return c;
}

TEST(SingleInstance, SecondStartBringsTheFirstToTheFront) {
  QTemporaryDir dir, otherDir;
  SingleInstance first(dir.path());
  ASSERT_EQ(first.claim(), Claim::First);
  QSignalSpy front(&first, &SingleInstance::activationRequested);
  qint64 owner = 0;
  EXPECT_EQ(ClaimElsewhere(dir.path(), &owner), Claim::OtherNotified);
  EXPECT_EQ(front.count(), 1);
  EXPECT_EQ(owner, QCoreApplication::applicationPid());
  // Another folder is another instance.
  EXPECT_EQ(ClaimElsewhere(otherDir.path()), Claim::First);
  EXPECT_EQ(front.count(), 1);
}

TEST(SingleInstance, TheFolderIsFreeOnceTheFirstEnds) {
  QTemporaryDir dir;
  {
    SingleInstance first(dir.path());
    ASSERT_EQ(first.claim(), Claim::First);
  }
  SingleInstance again(dir.path());
  EXPECT_EQ(again.claim(), Claim::First);
}

// A window left open for hours still holds its folder.
TEST(SingleInstance, AnOldClaimOfALiveProcessHolds) {
  QTemporaryDir dir;
  SingleInstance first(dir.path());
  ASSERT_EQ(first.claim(), Claim::First);
  QFile lock(dir.filePath(QStringLiteral(".korvato-app.lock")));
  ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
  ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
  lock.close();
  EXPECT_EQ(ClaimElsewhere(dir.path()), Claim::OtherNotified);
}

}  // namespace
}  // namespace korvato

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
