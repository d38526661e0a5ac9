#pragma once
// A round lamp: red while its bit is set, grey while clear.
#include <QWidget>

namespace korvato {

class Indicator : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool lit READ lit WRITE SetLit)
 public:
  explicit Indicator(QWidget* parent = nullptr);
  bool lit() const { return lit_; }
  void SetLit(bool on);
  QColor color() const;
  QSize sizeHint() const override { return {18, 18}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool lit_ = false;
};

}  // namespace korvato
