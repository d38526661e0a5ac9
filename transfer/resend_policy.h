#pragma once
// How long a job waits for the answer to one request, and how often it sends
// the request again.
#include <algorithm>
#include <cstdint>

namespace korvato {

// The first send waits the whole time-out: the instrument may need it to
// write the block into flash. A resend waits a quarter of it, since its
// answer was most likely lost on the way and not late. A silent instrument
// therefore ends the request after the same time as `sends` full waits,
// while a live link that loses one reply in five gets thirteen sends where
// it had four. Requests whose answer is slow by nature (an erase, a probe
// for the cable) keep full waits: `resendsPerWait` 1.
struct ResendPolicy {
  uint32_t timeoutMs;
  int sends;
  int resendsPerWait = 4;

  // The wait after the send that follows `resends` earlier resends.
  uint32_t WaitMs(int resends) const {
    return resends == 0 ? timeoutMs : std::max<uint32_t>(timeoutMs / uint32_t(resendsPerWait), 1);
  }
  int MaxResends() const { return (sends - 1) * resendsPerWait; }
};

}  // namespace korvato
