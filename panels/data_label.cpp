#include "panels/data_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

namespace korvato {
namespace {

constexpr int kToolTipLineChars = 100;
constexpr QChar kEllipsis(0x2026);

// The lines of `text` in `width` pixels, at most `maxLines`, the last cut
// with an ellipsis when text is left over.
QStringList Fit(const QString& text, const QFont& font, int width, int maxLines) {
  const QFontMetrics fm(font);
  QString laidOut = text.left(kDataLabelLaidOutChars);
  laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
  laidOut.replace(QLatin1Char('\r'), QLatin1Char(' '));
  laidOut.replace(QLatin1Char('\t'), QLatin1Char(' '));
  const bool truncated = laidOut.size() < text.size();
  QStringList lines;
  if (maxLines <= 1) {
    QString one = laidOut;
    one.replace(QChar::LineSeparator, QLatin1Char(' '));
    if (truncated) one += kEllipsis;
    lines << fm.elidedText(one, Qt::ElideRight, width);
    return lines;
  }
  QTextLayout layout(laidOut);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.setFont(font);
  layout.beginLayout();
  for (int n = 0; n < maxLines; ++n) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    const int start = line.textStart();
    const int end = start + line.textLength();
    if (n == maxLines - 1 && (end < laidOut.size() || truncated)) {
      QString rest = laidOut.mid(start);
      rest.replace(QChar::LineSeparator, QLatin1Char(' '));
      lines << fm.elidedText(rest + kEllipsis, Qt::ElideRight, width);
      break;
    }
    lines << laidOut.mid(start, line.textLength()).remove(QChar::LineSeparator).trimmed();
  }
  layout.endLayout();
  return lines;
}

}  // namespace

DataLabel::DataLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  // The layout gives the label its width; the text never asks for one.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void DataLabel::setDataText(const QString& text) {
  data_ = text;
  setToolTip(DataToolTip(text));
  Refresh();
}

void DataLabel::setMaxLines(int lines) {
  maxLines_ = lines < 1 ? 1 : lines;
  updateGeometry();
  Refresh();
}

QSize DataLabel::sizeHint() const {
  const QFontMetrics fm(font());
  const QMargins m = contentsMargins();
  return {fm.averageCharWidth() * 8 + m.left() + m.right(), fm.lineSpacing() * maxLines_ + m.top() + m.bottom()};
}

QSize DataLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void DataLabel::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  Refresh();
}

void DataLabel::changeEvent(QEvent* e) {
  QLabel::changeEvent(e);
  if (e->type() == QEvent::FontChange) Refresh();
}

void DataLabel::Refresh() {
  const int width = contentsRect().width() - 2 * margin();
  setText(Fit(data_, font(), width > 0 ? width : 1, maxLines_).join(QLatin1Char('\n')));
}

QString ShownOutputLine(const QString& line) {
  if (line.size() <= kOutputLineChars) return line;
  return line.left(kOutputLineChars) + QStringLiteral(" …(+%1)").arg(line.size() - kOutputLineChars);
}

QString DataToolTip(const QString& text) {
  if (text.isEmpty()) return {};
  QString shown = text.left(kDataLabelToolTipChars);
  if (shown.size() < text.size()) shown += kEllipsis;
  // Long runs without a break would make a tool tip wider than the screen.
  QStringList lines;
  for (const QString& line : shown.split(QLatin1Char('\n')))
    for (qsizetype i = 0; i == 0 || i < line.size(); i += kToolTipLineChars)
      lines << line.mid(i, kToolTipLineChars).toHtmlEscaped();
  // Marked as rich text, so the escaped text is shown as it is and never
  // read as markup (a plain-looking tool tip would be guessed at).
  return QStringLiteral("<qt>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</qt>");
}

}  // namespace korvato
