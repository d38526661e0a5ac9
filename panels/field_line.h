#pragma once
// A status line made of fields (port, baud rate, parity …) that breaks only
// between them when it does not fit: Chinese text may otherwise break
// between any two characters, right inside a caption such as 波特率. The
// label's text stays the fields joined, for readers and tests alike.
#include <QLabel>
#include <QStringList>

namespace korvato {

class FieldLine : public QLabel {
 public:
  using QLabel::QLabel;

  void SetFields(const QStringList& fields);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The lines the fields fill at `width` pixels.
  QStringList Lines(int width) const;
  int Frame() const;

  QStringList fields_;
};

}  // namespace korvato
