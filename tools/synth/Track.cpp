/*
 * Builds and reworks one mono buffer of doubles in place, so the order of calls decides the
 * result. Generate and Add sum into what is already there, while Shape, the filters, Drive and the
 * fades replace each sample with a changed one. The length is set at construction and no operation
 * here alters it, so sound past the end is dropped unless Add wraps it.
 */
#include "Track.h"

#include <algorithm>
#include <cmath>

#include "Dsp.h"

namespace synth {

// Adding 0.5 before the truncating cast rounds to the nearest sample; a negative length gives an
// empty track.
Track::Track(double seconds, int rate)
    : rate_(rate), samples_(static_cast<std::size_t>(std::max(0.0, seconds) * rate + 0.5), 0.0) {}

void Track::Add(const Track& other, double at, double gain, bool wrap) {
  const long offset = std::lround(at * rate_);
  const long n = static_cast<long>(samples_.size());
  for (std::size_t i = 0; i < other.samples_.size(); ++i) {
    long j = offset + static_cast<long>(i);
    // The second modulo is for negative positions, since % keeps the sign: with n = 10, j = -3
    // gives -3, then 7.
    if (wrap && n > 0) j = ((j % n) + n) % n;
    if (j < 0 || j >= n) continue;
    samples_[static_cast<std::size_t>(j)] += other.samples_[i] * gain;
  }
}

void Track::Generate(const std::function<double(double)>& fn) {
  for (std::size_t i = 0; i < samples_.size(); ++i) samples_[i] += fn(static_cast<double>(i) / rate_);
}

void Track::Shape(const std::function<double(double)>& env) {
  for (std::size_t i = 0; i < samples_.size(); ++i) samples_[i] *= env(static_cast<double>(i) / rate_);
}

void Track::LowPass(double cutoff, double q) {
  Svf f(cutoff, q, rate_);
  for (double& s : samples_) s = f.Process(s).low;
}

void Track::HighPass(double cutoff, double q) {
  Svf f(cutoff, q, rate_);
  for (double& s : samples_) s = f.Process(s).high;
}

void Track::BandPass(double cutoff, double q) {
  Svf f(cutoff, q, rate_);
  for (double& s : samples_) s = f.Process(s).band;
}

void Track::SweptBandPass(const std::function<double(double)>& cutoff, double q) {
  Svf f(cutoff(0), q, rate_);
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    // The cutoff is sampled every 16th step, about 0.7 ms at 22050 Hz, which saves a callback and
    // a filter update per sample.
    if (i % 16 == 0) f.Set(cutoff(static_cast<double>(i) / rate_), q, rate_);
    samples_[i] = f.Process(samples_[i]).band;
  }
}

void Track::Drive(double amount) {
  // Dividing by tanh(amount) keeps an input of 1 at 1; amount must not be 0.
  const double norm = std::tanh(amount);
  for (double& s : samples_) s = std::tanh(s * amount) / norm;
}

void Track::Echo(const std::vector<std::pair<double, double>>& taps) {
  // Taps read this copy, so one echo never feeds another.
  const std::vector<double> dry = samples_;
  for (const auto& [delay, gain] : taps) {
    const std::size_t d = static_cast<std::size_t>(delay * rate_);
    for (std::size_t i = d; i < samples_.size(); ++i) samples_[i] += dry[i - d] * gain;
  }
}

void Track::FadeIn(double seconds) {
  const std::size_t n = std::min(samples_.size(), static_cast<std::size_t>(seconds * rate_));
  for (std::size_t i = 0; i < n; ++i) samples_[i] *= static_cast<double>(i) / static_cast<double>(n);
}

void Track::FadeOut(double seconds) {
  const std::size_t n = std::min(samples_.size(), static_cast<std::size_t>(seconds * rate_));
  // Counts back from the end: with n = 4 the last four gains are 0.75, 0.5, 0.25 and 0.
  for (std::size_t i = 0; i < n; ++i) samples_[samples_.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(n);
}

void Track::Normalize(double peak) {
  double top = 0;
  for (double s : samples_) top = std::max(top, std::abs(s));
  // A silent track has no peak to divide by and stays as it is.
  if (top > 0)
    for (double& s : samples_) s *= peak / top;
}

void Track::RemoveDc() {
  // One-pole high-pass at ~10 Hz.
  const double r = 1.0 - 2.0 * kPi * 10.0 / rate_;
  double x1 = 0, y1 = 0;
  for (double& s : samples_) {
    double y = s - x1 + r * y1;
    x1 = s;
    y1 = y;
    s = y;
  }
}

}  // namespace synth
