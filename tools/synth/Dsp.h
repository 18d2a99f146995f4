#pragma once
// Small deterministic signal helpers: a seeded noise source and a resonant filter.
#include <cmath>
#include <cstdint>

namespace synth {

inline constexpr double kPi = 3.14159265358979323846;

// splitmix64: the same seed gives the same stream on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double a, double b) { return a + (b - a) * Unit(); }
  double Bipolar() { return Unit() * 2.0 - 1.0; }

 private:
  std::uint64_t state_;
};

// State-variable filter (trapezoidal form: stable at any cutoff below Nyquist).
class Svf {
 public:
  struct Out {
    double low, band, high;
  };
  Svf(double cutoff, double q, double rate) { Set(cutoff, q, rate); }
  void Set(double cutoff, double q, double rate) {
    double f = std::fmin(cutoff, rate * 0.49);
    g_ = std::tan(kPi * f / rate);
    k_ = 1.0 / std::fmax(q, 0.05);
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
  }
  Out Process(double x) {
    double v3 = x - ic2_;
    double v1 = a1_ * ic1_ + g_ * a1_ * v3;
    double v2 = ic2_ + g_ * v1;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {v2, v1, x - k_ * v1 - v2};
  }

 private:
  double g_ = 0, k_ = 1, a1_ = 1, ic1_ = 0, ic2_ = 0;
};

}  // namespace synth
