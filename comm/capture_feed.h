#pragma once
// The capture cycle's values from the oscilloscope page: whether captures
// are read on their own, at which depth, and that the last one was drawn.
// The captures themselves come as events (CapturePtr).
namespace korvato {

class CaptureFeed {
 public:
  virtual ~CaptureFeed() = default;

  // The page has drawn the last capture: the next cycle may start.
  virtual void CaptureTaken() = 0;
  virtual void SetAutoReadWave(bool on) = 0;
  virtual void SetDepthIndex(int index) = 0;
};

}  // namespace korvato
