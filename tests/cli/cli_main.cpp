#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
  // The job lines follow the locale: the tests read them in Chinese, unless
  // a test names another.
  qputenv("LC_ALL", "zh_CN.UTF-8");
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
