// Labels showing outside data: what a hostile text can and cannot do to the
// window.
#include "panels/data_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QTest>
#include <QWidget>

namespace korvato {
namespace {

// The label under test beside a fixed caption in a laid-out window, so a label demanding more room
// would show as a changed window size. The widgets made with new belong to w, which deletes them.
struct Window {
  Window() {
    auto* grid = new QGridLayout(&w);
    grid->addWidget(new QLabel(QStringLiteral("说明："), &w), 0, 0);
    label = new DataLabel(&w);
    grid->addWidget(label, 0, 1);
    w.resize(300, 80);
    w.show();
    // ASSERT_ macros return from the function, which a constructor does not allow, hence EXPECT_.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
  }
  QWidget w;
  DataLabel* label;
};

TEST(DataLabel, HostileTextsStayInsideTheLabelAsPlainText) {
  const QString markup = QStringLiteral("<h1 style='color:red'>BIG</h1><img src='/any/path.png'>");
  const struct {
    const char* name;
    QString text;
    int lines;
  } cases[] = {
      {"markup", markup, 1},
      {"one long word", QString(1 << 20, QLatin1Char('W')), 1},
      {"huge note over two lines", QString(30 << 20, QLatin1Char('W')), 2},
      {"many short lines", QStringLiteral("line\n").repeated(10000), 2},
  };
  for (const auto& c : cases) {
    // A new window for each case, so a size upset by one text cannot become the next one's
    // baseline.
    Window win;
    win.label->setMaxLines(c.lines);
    // Read after setMaxLines, so that any later difference comes from the text alone.
    const QSize before = win.w.size();
    const QSize hint = win.label->sizeHint();
    QElapsedTimer clock;
    clock.start();
    win.label->setDataText(c.text);
    win.w.repaint();
    // Qt posts layout requests as events; without this a growing window could go unnoticed by the
    // size checks.
    QApplication::processEvents();
    EXPECT_LT(clock.elapsed(), 10000) << c.name;  // minutes when it fails
    EXPECT_EQ(win.w.size(), before) << c.name;
    EXPECT_EQ(win.label->sizeHint(), hint) << c.name;
    EXPECT_LE(win.label->x() + win.label->width(), win.w.width()) << c.name;
    EXPECT_EQ(win.label->textFormat(), Qt::PlainText) << c.name;
    EXPECT_EQ(win.label->dataText(), c.text) << c.name;
    // Splitting gives one piece more than there are line breaks, so two lines allow one break.
    EXPECT_LE(win.label->text().split(QLatin1Char('\n')).size(), c.lines) << c.name;
    EXPECT_LE(win.label->fontMetrics().horizontalAdvance(win.label->text().section(QLatin1Char('\n'), 0, 0)),
              win.label->contentsRect().width())
        << c.name;
    EXPECT_LE(win.label->toolTip().size(), 2 * kDataLabelToolTipChars + 200) << c.name;
  }
}

TEST(DataLabel, ShortTextIsShownWholeAndTheToolTipNeverReadsAsMarkup) {
  Window win;
  win.label->setDataText(QStringLiteral("SWD"));
  EXPECT_EQ(win.label->text(), QStringLiteral("SWD"));
  const QString tip = DataToolTip(QStringLiteral("<b>x</b> & y"));
  // The tip is rich text inside a qt element, so the data's own <, > and & have to arrive escaped.
  EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; y")));
  EXPECT_FALSE(tip.contains(QStringLiteral("<b>")));
  // A cut text gets its ellipsis before the closing tag, which must survive the cut.
  EXPECT_TRUE(DataToolTip(QString(5000, QLatin1Char('a'))).endsWith(QStringLiteral("\u2026</qt>")));
  // Empty data gives no wrapper either, as Qt shows no tool tip for an empty string.
  EXPECT_TRUE(DataToolTip({}).isEmpty());
}

}  // namespace
}  // namespace korvato
