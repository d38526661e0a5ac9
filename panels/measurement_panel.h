#pragma once
// The read-only column of analog readings: a caption, a large red value and a
// small grey raw converter value per reading. The decoder sets the labels by
// their objectNames ("LabelCH1_Volt", "LabelCH1_Adc" …).
#include <QFrame>
#include <QList>

class QLabel;

namespace korvato {

class MeasurementPanel : public QFrame {
  Q_OBJECT
 public:
  explicit MeasurementPanel(QWidget* parent = nullptr);

  // As wide as the widest reading the formats give within the instrument's
  // ranges from the start, so the window does not widen when the first
  // readings replace the design text. A longer text still widens it rather
  // than lose digits.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override { return minimumSizeHint(); }

 private:
  QList<QLabel*> values_;
};

}  // namespace korvato
