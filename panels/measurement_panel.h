#pragma once
// The read-only column of analog readings: a caption, a large red value and a
// small grey raw converter value per reading, redrawn on the link's decoded
// blocks.
#include <QFrame>
#include <QList>
#include <array>

#include "measurement_text.h"

class QLabel;

namespace korvato {

class LinkEvents;
struct Measurements;
struct RawAdc;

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

  void SetLink(const LinkEvents* events);

 public slots:
  void ShowMeasurements(const korvato::Measurements& m);
  void ShowRawAdc(const korvato::RawAdc& r);

 private:
  QList<QLabel*> values_;

  std::array<QLabel*, kShownReadings> readings_{};
  std::array<QLabel*, kShownRawValues> raw_{};
};

}  // namespace korvato
