/*
 * Lays out a label's fields in lines broken between fields. SetFields() stores them, Lines() does
 * the breaking, and both heightForWidth() and paintEvent() rely on it, so the height asked for
 * matches what is drawn. Without fields the painting is the plain label's.
 */
#include "panels/field_line.h"

#include <QPainter>
#include <QStyle>

namespace korvato {

void FieldLine::SetFields(const QStringList& fields) {
  // It wraps, if only between the fields.
  setWordWrap(true);
  fields_ = fields;
  setText(fields.join(QString()));
  updateGeometry();
}

int FieldLine::Frame() const { return 2 * (frameWidth() + margin()); }

QStringList FieldLine::Lines(int width) const {
  const QFontMetrics m = fontMetrics();
  QStringList lines;
  QString line;
  for (const QString& field : fields_) {
    // An empty line takes its field whatever the width, so a field that is too wide stays whole. A
    // field opening a new line loses its separator spaces.
    if (!line.isEmpty() && m.horizontalAdvance(line + field) > width) {
      lines << line;
      line = field.trimmed();
    } else {
      line += field;
    }
  }
  // No fields still count as one empty line, which keeps the height at one line.
  if (!line.isEmpty() || lines.isEmpty()) lines << line;
  return lines;
}

QSize FieldLine::sizeHint() const {
  const QFontMetrics m = fontMetrics();
  return QSize(m.horizontalAdvance(text()) + Frame(), m.height() + Frame());
}

QSize FieldLine::minimumSizeHint() const {
  int widest = 0;
  for (const QString& field : fields_) widest = std::max(widest, fontMetrics().horizontalAdvance(field.trimmed()));
  return QSize(widest + Frame(), heightForWidth(widest + Frame()));
}

int FieldLine::heightForWidth(int width) const {
  return int(Lines(width - Frame()).size()) * fontMetrics().lineSpacing() + Frame();
}

void FieldLine::paintEvent(QPaintEvent* event) {
  if (fields_.isEmpty()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter p(this);
  QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const int step = fontMetrics().lineSpacing();
  for (const QString& line : Lines(r.width())) {
    style()->drawItemText(&p, r, int(Qt::AlignLeft | Qt::AlignTop), palette(), isEnabled(), line, foregroundRole());
    r.setTop(r.top() + step);
  }
}

}  // namespace korvato
