#pragma once
// The read-only column of analog readings: a caption, a large red value and a
// small grey raw converter value per reading. The decoder sets the labels by
// their objectNames ("LabelCH1_Volt", "LabelCH1_Adc" …).
#include <QFrame>

namespace korvato {

class MeasurementPanel : public QFrame {
  Q_OBJECT
 public:
  explicit MeasurementPanel(QWidget* parent = nullptr);
};

}  // namespace korvato
