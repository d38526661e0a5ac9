/*
 * Paints a text-only table cell in layers: the style's panel, then the elided text, then the focus
 * frame. The laid-out text comes from the laid_ cache, which is looked up by text and refilled
 * when the room or font differs.
 */
#include "plain_text_delegate.h"

#include <QApplication>
#include <QPainter>

namespace korvato {

void PlainTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  if (opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration)) {
    // Gets the untouched option, as the base class fills in its own copy.
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QWidget* widget = opt.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  // The view uses one painter for many cells, so the clip, pen and font set below must not leak
  // out.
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
  // The base delegate's displayText turns newlines into line separators, which would break the
  // line here.
  text.replace(QChar::LineSeparator, QLatin1Char(' '));  // a one-line cell
  Laid* laid = laid_.object(text);
  if (!laid || laid->room != room.width() || laid->font != opt.font) {
    laid = new Laid{room.width(), opt.font, QStaticText(fm.elidedText(text, opt.textElideMode, room.width())), 0};
    // Without this, text that looks like markup would be drawn as rich text.
    laid->text.setTextFormat(Qt::PlainText);
    laid->text.prepare(QTransform(), opt.font);
    laid->width = QFontMetricsF(opt.font).horizontalAdvance(laid->text.text());
    // The cache takes ownership and deletes an older entry for the same text. At cost 1 of 2048
    // the new entry stays, so laid remains valid below.
    laid_.insert(text, laid);
  }
  const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
  qreal x = room.left();
  // Placed as the style places a line, to the fraction of a pixel.
  if (!(align & Qt::AlignLeft))
    x += align & Qt::AlignRight ? room.width() - laid->width : (room.width() - laid->width) / 2;
  // QRect's bottom() is the last row inside, hence the + 1: a cell at top 10, 20 high, with a 14
  // high font puts the text at 16 for bottom and 13 for centre.
  const int top = align & Qt::AlignTop      ? room.top()
                  : align & Qt::AlignBottom ? room.bottom() + 1 - fm.height()
                                            : room.top() + (room.height() - fm.height()) / 2;
  painter->drawStaticText(QPointF(x, top), laid->text);
  if (opt.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(opt);
    // Some styles draw the focus frame only with the keyboard flag set.
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    focus.backgroundColor =
        opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
  }
  painter->restore();
}

}  // namespace korvato
