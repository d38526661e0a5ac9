/*
 * Changes the half-range in steps sized by its current value, and returns the view to its starting
 * state.
 */
#include "panels/model/vertical_zoom.h"

namespace korvato {

float VerticalZoom::Step(float half) {
  if (half <= 1) return 0.1f;
  // A bound takes the finer step: 10 widens to 11, and 11 to 21.
  if (half <= 10) return 1;
  if (half <= 100) return 10;
  if (half <= 1000) return 100;
  return 1000;
}

void VerticalZoom::Taller() {
  if (half_ > 0.2) half_ -= Step(half_);
}

void VerticalZoom::Shorter() {
  if (half_ > 0) half_ += Step(half_);
}

void VerticalZoom::Reset() {
  centre_ = 0;
  half_ = 10;
}

}  // namespace korvato
