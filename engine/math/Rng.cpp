#include "engine/math/Rng.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::uint64_t SplitMix64(std::uint64_t& s) {
  std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

constexpr std::int64_t kLatticeHalf = std::int64_t{1} << 23;
constexpr std::int64_t kLatticeSqr = kLatticeHalf * kLatticeHalf;
// Directions come from lattice points at least 1/8 out, so none is badly quantised.
constexpr std::int64_t kMinDirectionSqr = kLatticeSqr / 64;
constexpr float kLatticeScale = 1.0f / 8388608.0f;  // 2^-23, exact

}  // namespace

Rng::Rng(std::uint64_t seed) { Seed(seed); }

void Rng::Seed(std::uint64_t seed) {
  std::uint64_t s = seed;
  for (auto& word : state_) word = SplitMix64(s);
}

std::uint64_t Rng::NextBits() {
  const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 45);
  return result;
}

float Rng::UnitFromBits(std::uint32_t bits24) {
  bits24 = std::min(bits24, kUnitMax);
  return static_cast<float>(bits24) / static_cast<float>(kUnitMax);
}

float Rng::RangeFromBits(float a, float b, std::uint32_t bits24) {
  bits24 = std::min(bits24, kUnitMax);
  const float t = UnitFromBits(bits24);
  const float u = UnitFromBits(kUnitMax - bits24);
  // Both products are exact in double, so the one rounding is the same everywhere (fused
  // multiply-add or not), and t = 1 gives b exactly, t = 0 gives a exactly.
  const double r = static_cast<double>(a) * u + static_cast<double>(b) * t;
  return std::clamp(static_cast<float>(r), std::min(a, b), std::max(a, b));
}

float Rng::value() { return UnitFromBits(static_cast<std::uint32_t>(NextBits() >> 40)); }

float Rng::Range(float a, float b) {
  return RangeFromBits(a, b, static_cast<std::uint32_t>(NextBits() >> 40));
}

std::uint64_t Rng::Below(std::uint64_t n) {
  // Reject the low values that would make some residues more likely than others.
  const std::uint64_t threshold = (0 - n) % n;
  for (;;) {
    const std::uint64_t x = NextBits();
    if (x >= threshold) return x % n;
  }
}

int Rng::Range(int a, int b) {
  if (a == b) return a;
  if (a < b) {
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    return static_cast<int>(a + static_cast<std::int64_t>(Below(span)));
  }
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(a) - b);
  return static_cast<int>(a - static_cast<std::int64_t>(Below(span)));
}

std::int64_t Rng::Lattice() {
  return static_cast<std::int64_t>(Below(2 * kLatticeHalf + 1)) - kLatticeHalf;
}

// Rejection sampling on an integer lattice: the inside test is exact integer arithmetic and
// the only float work is exact scaling or one sqrt and division, so every platform agrees.
Vector3 Rng::insideUnitSphere() {
  for (;;) {
    const std::int64_t x = Lattice(), y = Lattice(), z = Lattice();
    if (x * x + y * y + z * z <= kLatticeSqr) {
      return Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) *
             kLatticeScale;
    }
  }
}

Vector3 Rng::onUnitSphere() {
  for (;;) {
    const std::int64_t x = Lattice(), y = Lattice(), z = Lattice();
    const std::int64_t sqr = x * x + y * y + z * z;
    if (sqr <= kLatticeSqr && sqr >= kMinDirectionSqr) {
      const double len = std::sqrt(static_cast<double>(sqr));
      return Vector3(static_cast<float>(x / len), static_cast<float>(y / len),
                     static_cast<float>(z / len));
    }
  }
}

Vector2 Rng::insideUnitCircle() {
  for (;;) {
    const std::int64_t x = Lattice(), y = Lattice();
    if (x * x + y * y <= kLatticeSqr) {
      return Vector2(static_cast<float>(x), static_cast<float>(y)) * kLatticeScale;
    }
  }
}

Quaternion Rng::rotation() {
  // A uniform point on the 4-sphere is a uniformly distributed rotation.
  for (;;) {
    const std::int64_t x = Lattice(), y = Lattice(), z = Lattice(), w = Lattice();
    const std::int64_t sqr = x * x + y * y + z * z + w * w;
    if (sqr <= kLatticeSqr && sqr >= kMinDirectionSqr) {
      const double len = std::sqrt(static_cast<double>(sqr));
      return MakeQuaternion(static_cast<float>(x / len), static_cast<float>(y / len),
                            static_cast<float>(z / len), static_cast<float>(w / len));
    }
  }
}

}  // namespace engine
