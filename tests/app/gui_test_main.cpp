// GoogleTest with a QApplication around it: the widget tests need one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace {

// Takes every URL the code under test would open, so that no test can start
// a browser.
class UrlSwallower : public QObject {
  Q_OBJECT
 public slots:
  void Open(const QUrl& url) { qWarning("test: not opening %s", qPrintable(url.toString())); }
};

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  UrlSwallower swallower;
  for (const char* scheme : {"http", "https", "file", "mailto"})
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &swallower, "Open");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

#include "gui_test_main.moc"
