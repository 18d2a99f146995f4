/*
 * Keeps a sliding window of recent frame samples and works out rates and milliseconds from it on
 * demand; times come in as seconds, and an empty window reads as 0.
 */
#include "engine/platform/FrameStats.h"

#include <algorithm>
#include <cstdio>

namespace engine {

void FrameStats::Add(double frame, double game, double draw) {
  ++total_;
  window_.push_back({frame, game, draw});
  windowSum_ += frame;
  // Drops the oldest frame only while the rest still cover a full second: with 0.4 s frames, a
  // fourth makes 1.6, 1.2 is left without the oldest, so three stay. The newest frame is kept
  // however short or long it is.
  while (window_.size() > 1 && windowSum_ - window_.front().frame >= 1.0) {
    windowSum_ -= window_.front().frame;
    window_.pop_front();
  }
}

double FrameStats::fps() const { return windowSum_ > 0 ? static_cast<double>(window_.size()) / windowSum_ : 0; }
double FrameStats::averageMs() const { return window_.empty() ? 0 : windowSum_ * 1000 / static_cast<double>(window_.size()); }
double FrameStats::worstMs() const {
  double w = 0;
  for (const Sample& s : window_) w = std::max(w, s.frame);
  return w * 1000;
}
double FrameStats::gameMs() const {
  double sum = 0;
  for (const Sample& s : window_) sum += s.game;
  return window_.empty() ? 0 : sum * 1000 / static_cast<double>(window_.size());
}
double FrameStats::drawMs() const {
  double sum = 0;
  for (const Sample& s : window_) sum += s.draw;
  return window_.empty() ? 0 : sum * 1000 / static_cast<double>(window_.size());
}

std::vector<std::string> FrameStats::Lines() const {
  char a[96], b[96];
  std::snprintf(a, sizeof a, "%.1f fps  frame %.2f ms (worst %.2f)", fps(), averageMs(), worstMs());
  std::snprintf(b, sizeof b, "game %.2f ms  draw %.2f ms", gameMs(), drawMs());
  return {a, b};
}

}  // namespace engine
