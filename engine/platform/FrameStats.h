#pragma once
// Frame times over the last second, for the F3 overlay and the run summary.
#include <deque>
#include <string>
#include <vector>

namespace engine {

class FrameStats {
 public:
  // One frame: its real length and the CPU time the game frame and the drawing took.
  void Add(double frameSeconds, double gameSeconds, double drawSeconds);
  double fps() const;
  double averageMs() const;
  double worstMs() const;
  double gameMs() const;
  double drawMs() const;
  long frames() const { return total_; }
  std::vector<std::string> Lines() const;

 private:
  struct Sample {
    double frame, game, draw;
  };
  std::deque<Sample> window_;
  double windowSum_ = 0;
  long total_ = 0;
};

}  // namespace engine
