#pragma once
// A label that answers a click, as the caption "厂商：" does (it reloads the
// device database). Space or Enter do the same when it has the focus.
#include <QLabel>

namespace korvato {

class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ClickableLabel(const QString& text, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace korvato
