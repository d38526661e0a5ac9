#pragma once
// A table cell drawn as one line of plain text (the view's word wrap off):
// the cell's background, selection and focus as the style draws them, the
// text cut to the cell with an ellipsis, laid out once and kept while the
// text, the room and the font stay. The style's own item drawing lays each
// cell's text out several times (size, layout, elision, drawing) at every
// paint, which a table redrawn with every capture pays for in every cell.
// The text stays the model's, so assistive tools read it as before; a cell
// with a check box or an icon is left to the style.
#include <QCache>
#include <QFont>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace korvato {

class PlainTextDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // The texts drawn lately, each cut to its room and laid out in its font:
  // a table redrawn with every capture shows mostly the same texts again.
  struct Laid {
    int room = 0;
    QFont font;
    QStaticText text;
    qreal width = 0;
  };
  mutable QCache<QString, Laid> laid_{2048};
};

}  // namespace korvato
