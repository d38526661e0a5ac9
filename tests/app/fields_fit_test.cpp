// Fields of the main window at its design size show the widest text they are
// filled with whole, not cut at the edge, in either language (the English
// captions beside them are wider).
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>

#include "app_harness.h"
#include "translations/ui_language.h"

namespace korvato::testing {
namespace {

// The text's width against the room the field draws text in: its contents
// rectangle less the text margins and the two pixels it keeps on each side.
bool ShowsWhole(QLineEdit* edit, const QString& text) {
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->rect();
  option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  option.state |= QStyle::State_Sunken;
  const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit) - edit->textMargins();
  return edit->fontMetrics().horizontalAdvance(text) <= room.width() - 4;
}

// The MAC address of the font's widest hex digit.
QString WidestMac(const QFontMetrics& metrics) {
  QChar widest = QLatin1Char('0');
  for (QChar c : QStringLiteral("0123456789ABCDEF"))
    if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest)) widest = c;
  QStringList bytes(6, QString(2, widest));
  return bytes.join(QLatin1Char('-'));
}

class FieldsFitTest : public AppHarness {};

TEST_F(FieldsFitTest, FoundDeviceFieldsShowTheirWholeText) {
  WriteLoopbackIni();
  const struct {
    const char* edit;
    const char* text;
  } widest[] = {{"EditCpuID", "4B56 5349 4D30 0031 1000 0000"},
                {"EditLocalIP", "255.255.255.255"},
                {"EditNetMask", "255.255.255.255"},
                {"EditGateWay", "255.255.255.255"},
                {"EditSysIP", "255.255.255.255"}};
  for (UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
    const Translation translation(language);
    ASSERT_TRUE(translation.ok());
    StartApp();
    TForm1& w = app_->form1;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    Find<QTabWidget>("PageControl1")->setCurrentIndex(3);
    QTest::qWait(20);
    const char* in = language == UiLanguage::English ? "English" : "Chinese";
    auto* mac = Find<QLineEdit>("EditMac");
    EXPECT_TRUE(ShowsWhole(mac, WidestMac(mac->fontMetrics()))) << in << ": EditMac is " << mac->width() << " wide";
    for (const auto& f : widest)
      EXPECT_TRUE(ShowsWhole(Find<QLineEdit>(f.edit), QString::fromLatin1(f.text)))
          << in << ": " << f.edit << " is " << Find<QLineEdit>(f.edit)->width() << " wide";
    EXPECT_EQ(w.width(), 1097) << in;
    app_.reset();
  }
}

}  // namespace
}  // namespace korvato::testing
