#pragma once
// The last 100 awaited replies, which came and which were lost (a time-out,
// or an answer too damaged to be one), so that a lossy link shows before it
// fails. Noted on the link thread; other threads may read the count.
#include <atomic>
#include <bitset>
#include <cstddef>

namespace korvato {

class ReplyLossWindow {
 public:
  static constexpr size_t kSize = 100;

  void Note(bool lost) {
    if (filled_ == kSize && bits_[next_]) --lostNow_;
    bits_[next_] = lost;
    if (lost) ++lostNow_;
    next_ = (next_ + 1) % kSize;
    if (filled_ < kSize) ++filled_;
    lost_.store(lostNow_, std::memory_order_relaxed);
    seen_.store(int(filled_), std::memory_order_relaxed);
  }
  // Lost among the last `seen()` (at most kSize) replies awaited.
  int lost() const { return lost_.load(std::memory_order_relaxed); }
  int seen() const { return seen_.load(std::memory_order_relaxed); }

 private:
  std::bitset<kSize> bits_;
  size_t next_ = 0;
  size_t filled_ = 0;
  int lostNow_ = 0;
  std::atomic<int> lost_{0};
  std::atomic<int> seen_{0};
};

}  // namespace korvato
