#pragma once
// A mono sound being built: a buffer of samples at a fixed rate and the operations the
// recipes combine (layers added at an offset, filters, envelopes, levels).
#include <cstddef>
#include <functional>
#include <vector>

namespace synth {

class Track {
 public:
  Track(double seconds, int rate);
  int rate() const { return rate_; }
  std::size_t size() const { return samples_.size(); }
  double seconds() const { return static_cast<double>(samples_.size()) / rate_; }
  std::vector<double>& samples() { return samples_; }
  const std::vector<double>& samples() const { return samples_; }

  // Adds `other` starting at `at` seconds; with wrap, what runs past the end comes back in
  // at the start (seamless loops).
  void Add(const Track& other, double at = 0, double gain = 1, bool wrap = false);
  // Calls fn(t) for each sample time t in seconds and adds its result.
  void Generate(const std::function<double(double)>& fn);
  // Multiplies by env(t).
  void Shape(const std::function<double(double)>& env);
  void LowPass(double cutoff, double q = 0.707);
  void HighPass(double cutoff, double q = 0.707);
  void BandPass(double cutoff, double q);
  // A cutoff that moves with time.
  void SweptBandPass(const std::function<double(double)>& cutoff, double q);
  void Drive(double amount);  // tanh saturation
  // Feedback-free echoes (delay seconds, gain) for a sense of space.
  void Echo(const std::vector<std::pair<double, double>>& taps);
  void FadeIn(double seconds);
  void FadeOut(double seconds);
  // Scales so the peak is `peak`.
  void Normalize(double peak);
  void RemoveDc();

 private:
  int rate_;
  std::vector<double> samples_;
};

}  // namespace synth
