#pragma once
// "GPIO控制面板": live level, direction, output state and a toggle button for
// each of the lines D0 … D9, laid out D9 … D0 from left to right.
#include <QGroupBox>
#include <array>

class QCheckBox;
class QToolButton;

namespace korvato {

class Indicator;
class LinkEvents;
class LinkRequests;

class GpioPanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit GpioPanel(QWidget* parent = nullptr);
  void SetLink(const LinkEvents* events, LinkRequests* requests);

 public slots:
  // Bit n of `live` paints ShapeXn, of `out` ShapeYn.
  void SetIndicators(quint16 live, quint16 out);
  // Shared by CheckBoxD0 … CheckBoxD9 (line n).
  void CheckBoxDnClick(int n);
  // Shared by SpeedButtonY0 … SpeedButtonY9; flips the button's own state.
  void SpeedButtonY7Click(int n);

 private:
  LinkRequests* tcp_ = nullptr;
  std::array<Indicator*, 10> live_{};
  std::array<Indicator*, 10> out_{};
  std::array<QCheckBox*, 10> dir_{};
  std::array<QToolButton*, 10> buttons_{};
  std::array<int, 10> toggle_{};  // each button's state, 0 at start
};

}  // namespace korvato
