#pragma once
// The vertical zoom of CH1's axis: a view centre and a half-range, both
// 32-bit floats as the instrument's own tools hold them, so the steps land on
// the same values (from 1, ten steps of 0.1 end just below 0.2).
namespace korvato {

class VerticalZoom {
 public:
  VerticalZoom() = default;
  explicit VerticalZoom(float half) : half_(half) {}

  // 0.1 up to a half-range of 1, then 1, 10, 100 up to 10, 100, 1000, else 1000.
  static float Step(float half);

  // "高度+": narrower by one step while the half-range is above 0.2.
  void Taller();
  // "高度-": wider by one step.
  void Shorter();
  // "原始大小" and start-up: centre 0, half-range 10.
  void Reset();

  float centre() const { return centre_; }
  float half() const { return half_; }
  double minimum() const { return double(centre_) - double(half_); }
  double maximum() const { return double(centre_) + double(half_); }

 private:
  float centre_ = 0;
  float half_ = 10;
};

}  // namespace korvato
