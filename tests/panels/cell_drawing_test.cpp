// Cells and row titles drawn the cheap way look as the full way draws them:
// the plain-text cell drawer against the style's own item drawing, and the
// decoder rows' kept titles against rows drawn afresh.
#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include "panels/decode_rows.h"
#include "panels/plain_text_delegate.h"

namespace korvato {
namespace {

// A table of one-line cells, as the pages have them, with the cases a cell
// meets: plain text, a text too long for its column, a foreground of its
// own, right and centred alignment; the second row
// selected, the focus on one of its cells.
struct Cells {
  Cells() {
    model.setRowCount(3);
    model.setColumnCount(3);
    const QString texts[3][3] = {{"0.000123456", "uart", "rx-data"},
                                 {"Hello, world, and a text far longer than its column", "0x48", "H"},
                                 {"0.000125", "—", "centred"}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) model.setItem(r, c, new QStandardItem(texts[r][c]));
    model.item(0, 1)->setForeground(QColor(200, 30, 30));
    model.item(1, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model.item(2, 2)->setTextAlignment(Qt::AlignCenter);
    view.setModel(&model);
    view.setWordWrap(false);
    view.horizontalHeader()->setDefaultSectionSize(110);
    view.resize(360, 140);
    view.show();
    view.setCurrentIndex(model.index(1, 1));
    view.selectRow(1);
  }
  QImage Drawn() {
    view.viewport()->repaint();
    return view.viewport()->grab().toImage();
  }
  QStandardItemModel model;
  QTableView view;
};

TEST(CellDrawing, PlainTextCellsLookAsTheStyleDrawsThem) {
  Cells cells;
  QAbstractItemDelegate* style = cells.view.itemDelegate();
  auto* plain = new PlainTextDelegate(&cells.view);
  // Drawn again after what the kept texts depend on changed: the room and the font.
  const auto differ = [&](const char* step) {
    cells.view.setItemDelegate(style);
    const QImage styled = cells.Drawn();
    cells.view.setItemDelegate(plain);
    for (int round = 0; round < 2; ++round) {  // laid out, then kept
      const QImage drawn = cells.Drawn();
      ASSERT_EQ(drawn.size(), styled.size());
      int pixels = 0;
      for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) pixels += drawn.pixel(x, y) != styled.pixel(x, y);
      EXPECT_EQ(pixels, 0) << step << ", round " << round;
    }
  };
  differ("first");
  cells.view.horizontalHeader()->resizeSection(0, 70);
  differ("narrower");
  QFont big = cells.view.font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  cells.view.setFont(big);
  differ("larger font");
  // Assistive tools read the model's text, whole.
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&cells.view);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->tableInterface(), nullptr);
  QAccessibleInterface* cell = table->tableInterface()->cellAt(1, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->text(QAccessible::Name), cells.model.item(1, 0)->text());
}

decode::DecodeOutcome Outcome(const std::string& title) {
  decode::DecodeOutcome out;
  out.tracks.push_back({"uart", "rx-data", title});
  decode::Annotation a;
  a.decoder = "uart";
  a.row = "rx-data";
  a.startSample = 10;
  a.endSample = 60;
  a.texts = {"0x48"};
  out.annotations.push_back(a);
  return out;
}

// Rows under a chart, drawn again after what a kept title depends on
// changed: the same picture as rows that never drew before.
TEST(CellDrawing, DecoderRowTitlesFollowTheirTextWidthAndFont) {
  QWidget page;
  auto* chart = new QCustomPlot(&page);
  auto* rows = new DecodeRows(chart, &page);
  chart->setGeometry(0, 0, 400, 200);
  rows->setGeometry(0, 200, 400, rows->sizeHint().height());
  page.resize(400, 260);
  page.show();
  chart->xAxis->setRange(0, 100);
  const auto drawn = [&](const std::string& title, const QFont& font, int padding) {
    chart->yAxis->setPadding(padding);
    chart->replot();
    rows->setFont(font);
    rows->Show({Outcome(title)}, 0, 1);
    rows->setGeometry(0, 200, 400, rows->sizeHint().height());
    rows->repaint();
    const QImage kept = rows->grab().toImage();
    DecodeRows again(chart, &page);
    again.setFont(font);
    again.Show({Outcome(title)}, 0, 1);
    again.setGeometry(rows->geometry());
    again.show();
    return std::pair(kept, again.grab().toImage());
  };
  QFont small = page.font(), big = page.font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  const std::string longTitle = "UART receive data, a title longer than its room";
  struct Step {
    std::string title;
    QFont font;
    int padding;  // of the chart's left axis: moves its plot's left edge, so the titles' room
  };
  for (const Step& s : {Step{"RX data", small, 0}, Step{longTitle, small, 0}, Step{longTitle, small, 60},
                        Step{longTitle, big, 60}, Step{"TX data", big, 60}}) {
    const auto [kept, afresh] = drawn(s.title, s.font, s.padding);
    EXPECT_EQ(kept, afresh) << s.title << ", padding " << s.padding;
  }
}

}  // namespace
}  // namespace korvato
