#pragma once
// A label that shows data from outside (a device file, the instrument, a
// file): plain text only, cut with an ellipsis to the width it is given, the
// whole text (up to a cap) in its tool tip, and a size that never depends on
// the text, so no value can grow the window's layout or stall its painting.
#include <QLabel>
#include <QString>

namespace korvato {

// Characters laid out for the label: more than any label's width holds.
inline constexpr qsizetype kDataLabelLaidOutChars = 4096;
// Characters of the tool tip; a longer text ends with an ellipsis there.
inline constexpr qsizetype kDataLabelToolTipChars = 2000;

class DataLabel : public QLabel {
  Q_OBJECT
 public:
  explicit DataLabel(QWidget* parent = nullptr);

  // The text as the data gives it; what is shown is cut from it.
  void setDataText(const QString& text);
  const QString& dataText() const { return data_; }
  // Lines the label shows (broken at word boundaries or anywhere); the last
  // one is cut. Default 1.
  void setMaxLines(int lines);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void Refresh();

  QString data_;
  int maxLines_ = 1;
};

// Output boxes (print and log boxes) keep the newest lines only and show
// each line up to a length: an instrument or a device file printing without
// end must not make the window slow or the program large.
inline constexpr int kOutputBoxLines = 20000;
inline constexpr qsizetype kOutputLineChars = 16384;

// `line` as an output box shows it: cut after kOutputLineChars, saying so.
QString ShownOutputLine(const QString& line);

// The tool tip of a data text: at most kDataLabelToolTipChars, escaped so
// that nothing in it is taken for markup, long lines broken.
QString DataToolTip(const QString& text);

}  // namespace korvato
