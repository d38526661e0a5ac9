#pragma once
// A table cell drawn as one line of plain text (the view's word wrap off): the cell's background,
// selection and focus as the style draws them, the text cut to the cell
// with an ellipsis and drawn once. The style's own item drawing lays each
// cell's text out several times (size, layout, elision, drawing), which a
// table redrawn with every capture pays for in every cell. The text stays
// the model's, so assistive tools read it as before; a cell with a check
// box or an icon is left to the style.
#include <QStyledItemDelegate>

namespace korvato {

class PlainTextDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace korvato
