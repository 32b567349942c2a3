#include "remote_desktop/frame_ticker.hpp"

namespace halvix {

FrameTicker::FrameTicker(std::chrono::nanoseconds start, std::chrono::nanoseconds period)
    : start_(start), period_(period), next_(start) {}

#ifdef HALVIX_UNPACED_FRAMES
// Benchmark builds only: every frame as soon as the previous one was sent, to measure the channel.
bool FrameTicker::take(std::chrono::nanoseconds now) {
  next_ = now;
  return true;
}
#else
bool FrameTicker::take(std::chrono::nanoseconds now) {
  if (now < next_) return false;
  next_ = start_ + ((now - start_) / period_ + 1) * period_;
  return true;
}
#endif

}  // namespace halvix
