#include "plain_text_delegate.h"

#include <QApplication>
#include <QPainter>

namespace korvato {

void PlainTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  if (opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QWidget* widget = opt.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  painter->save();
  painter->setClipRect(opt.rect);
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
  // The margins and colours the style's own item drawing gives the text.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect room = opt.rect.adjusted(margin, 0, -margin, 0);
  const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                          : QPalette::Inactive;
  painter->setPen(
      opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
  painter->setFont(opt.font);
  const QFontMetrics& fm = opt.fontMetrics;
  QString text = opt.text;
  text.replace(QChar::LineSeparator, QLatin1Char(' '));  // a one-line cell
  text = fm.elidedText(text, opt.textElideMode, room.width());
  const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
  qreal x = room.left();
  if (!(align & Qt::AlignLeft)) {
    // Placed as the style places a line, to the fraction of a pixel.
    const qreal width = QFontMetricsF(opt.font).horizontalAdvance(text);
    x += align & Qt::AlignRight ? room.width() - width : (room.width() - width) / 2;
  }
  const int y = align & Qt::AlignTop      ? room.top() + fm.ascent()
                : align & Qt::AlignBottom ? room.bottom() + 1 - fm.descent()
                                          : room.top() + (room.height() - fm.height()) / 2 + fm.ascent();
  painter->drawText(QPointF(x, y), text);
  if (opt.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(opt);
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    focus.backgroundColor = opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
  }
  painter->restore();
}

}  // namespace korvato
