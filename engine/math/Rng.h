#pragma once
// Seedable random generator: xoshiro256** seeded through splitmix64. The sequence for a seed is
// the same on every platform: draws use integer arithmetic and single correctly rounded float
// operations only (no std distributions, no sin/cos).
#include <cstdint>

#include "engine/math/Math.h"

namespace engine {

class Rng {
 public:
  explicit Rng(std::uint64_t seed = 1);
  void Seed(std::uint64_t seed);

  // Uniform in [0, 1], both ends reachable.
  float value();
  // Uniform between a and b, both ends included; a > b works too.
  float Range(float a, float b);
  // a included, b excluded; a == b gives a; a > b gives a value in (b, a].
  int Range(int a, int b);
  Vector3 insideUnitSphere();
  Vector3 onUnitSphere();
  Vector2 insideUnitCircle();
  // Uniformly distributed orientation.
  Quaternion rotation();

  // Raw 64-bit output; every draw above consumes these.
  std::uint64_t NextBits();

  // The mappings from 24 random bits, exposed so their ends can be checked directly.
  static constexpr std::uint32_t kUnitMax = (1u << 24) - 1;
  static float UnitFromBits(std::uint32_t bits24);
  static float RangeFromBits(float a, float b, std::uint32_t bits24);

 private:
  // Uniform in [0, n), n >= 1, without modulo bias.
  std::uint64_t Below(std::uint64_t n);
  // Uniform integer in [-2^23, 2^23]: a lattice fine enough that it is exact as float.
  std::int64_t Lattice();

  std::uint64_t state_[4];
};

}  // namespace engine
