/*
 * Pins down the generator from three sides: repeatable sequences, the mapping of raw bits to
 * ranges, and the shape of the distributions. Equal seeds are drawn side by side and a few outputs
 * are compared with literals, so a changed sequence shows up at once. The float mappings are
 * static and take their bits as an argument, which lets the extreme inputs be tested directly
 * instead of waiting for a rare draw. The statistical checks use fixed seeds, so their tolerances
 * give the same verdict on every run.
 */
#include "engine/math/Rng.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <initializer_list>
#include <cmath>
#include <vector>

namespace engine {
namespace {

TEST(Rng, SameSeedSameSequence) {
  Rng a(42);
  Rng b(42);
  Rng other(43);
  int differences = 0;
  // Drawing each kind of value in turn also shows that the two generators stay in step across
  // mixed calls. The bound of 900 leaves room for floats that happen to coincide.
  for (int i = 0; i < 1000; ++i) {
    const float av = a.value();
    ASSERT_EQ(av, b.value());
    ASSERT_EQ(a.Range(-50, 50), b.Range(-50, 50));
    ASSERT_EQ(a.insideUnitSphere(), b.insideUnitSphere());
    ASSERT_EQ(a.rotation(), b.rotation());
    if (av != other.value()) ++differences;
  }
  EXPECT_GT(differences, 900);

  // Seed() restarts the sequence exactly as construction does.
  Rng reseeded(7);
  // Moves the state off its start, so the comparison fails if Seed() leaves any of it behind.
  reseeded.value();
  reseeded.Seed(42);
  Rng fresh(42);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(reseeded.NextBits(), fresh.NextBits());
}

// Replays and saved runs depend on these numbers: a change of algorithm or mapping must be
// deliberate.
TEST(Rng, SequenceIsPinned) {
  Rng rng(1);
  const std::array<std::uint64_t, 3> expectedBits = {0xB3F2AF6D0FC710C5ull, 0x853B559647364CEAull,
                                                    0x92F89756082A4514ull};
  for (std::uint64_t expected : expectedBits) EXPECT_EQ(rng.NextBits(), expected);
  Rng again(1);
  // Skips the three outputs pinned above, so value() maps the bits that follow them.
  for (int i = 0; i < 3; ++i) again.NextBits();
  EXPECT_EQ(again.value(), 0x1.90b872p-2f);
  EXPECT_EQ(again.Range(0, 1000), 371);
}

TEST(Rng, IntRangeExcludesTheUpperEnd) {
  struct Case {
    int a, b, low, high;  // expected results: every value in [low, high]
  };
  // The first argument is included and the second excluded in either direction: (5, 2) gives 3 to
  // 5, not 2 to 4.
  const Case cases[] = {
      {0, 3, 0, 2}, {-3, 0, -3, -1}, {10, 11, 10, 10}, {5, 2, 3, 5}, {0, -2, -1, 0}};
  Rng rng(9);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << ", " << c.b);
    // One counter for each allowed value; the asserts below keep the index inside it.
    std::vector<int> seen(c.high - c.low + 1, 0);
    for (int i = 0; i < 2000; ++i) {
      const int r = rng.Range(c.a, c.b);
      ASSERT_GE(r, c.low);
      ASSERT_LE(r, c.high);
      ++seen[r - c.low];
    }
    for (int n : seen) EXPECT_GT(n, 0);
  }
  EXPECT_EQ(rng.Range(5, 5), 5);
  for (int i = 0; i < 1000; ++i) {
    // The width, 4294967295, does not fit in an int, so computing it as one would overflow.
    EXPECT_LT(rng.Range(INT_MIN, INT_MAX), INT_MAX);
    EXPECT_GT(rng.Range(INT_MAX, INT_MIN), INT_MIN);
  }
}

TEST(Rng, FloatMappingReachesBothEnds) {
  EXPECT_EQ(Rng::UnitFromBits(0), 0.0f);
  EXPECT_EQ(Rng::UnitFromBits(Rng::kUnitMax), 1.0f);
  struct Case {
    float a, b;
  };
  // Chosen so that a + (b - a) * 1 does not round back to b.
  const Case cases[] = {{0.1f, 0.7f}, {-3.3f, 12.9f}, {5, -2}, {1e-3f, 1e4f}, {7, 7},
                        {-1e30f, 3e38f}, {0.3f, 0.9f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << ", " << c.b);
    EXPECT_EQ(Rng::RangeFromBits(c.a, c.b, 0), c.a);
    EXPECT_EQ(Rng::RangeFromBits(c.a, c.b, Rng::kUnitMax), c.b);
    const float lo = std::fmin(c.a, c.b), hi = std::fmax(c.a, c.b);
    // Patterns next to the ends are where rounding could carry a result past a bound.
    for (std::uint32_t bits : {1u, 12345u, Rng::kUnitMax / 2, Rng::kUnitMax - 1}) {
      const float r = Rng::RangeFromBits(c.a, c.b, bits);
      EXPECT_GE(r, lo);
      EXPECT_LE(r, hi);
    }
  }
  Rng rng(3);
  for (int i = 0; i < 1000; ++i) {
    const float v = rng.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    const float r = rng.Range(5.0f, -2.0f);
    ASSERT_GE(r, -2.0f);
    ASSERT_LE(r, 5.0f);
  }
}

TEST(Rng, DistributionsAreRoughlyUniform) {
  Rng rng(2024);
  constexpr int kDraws = 100000;
  std::array<int, 10> valueBins{};
  std::array<int, 10> intBins{};
  for (int i = 0; i < kDraws; ++i) {
    // value() can return exactly 1, which would index bin 10; min() puts it in bin 9.
    ++valueBins[std::min(9, static_cast<int>(rng.value() * 10))];
    ++intBins[rng.Range(0, 10)];
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_NEAR(valueBins[i], kDraws / 10, kDraws / 10 * 0.05) << "value bin " << i;
    EXPECT_NEAR(intBins[i], kDraws / 10, kDraws / 10 * 0.05) << "int bin " << i;
  }

  constexpr int kPoints = 20000;
  Vector3 insideSum(0), onSum(0), zSum(0);
  Vector2 circleSum(0);
  int innerHalf = 0, innerCircle = 0;
  for (int i = 0; i < kPoints; ++i) {
    const Vector3 in = rng.insideUnitSphere();
    ASSERT_LE(glm::length(in), 1.0f + 1e-6f);
    insideSum += in;
    // Choosing the radius uniformly would put half the points in here instead of 0.5³ = 1/8.
    if (glm::length(in) < 0.5f) ++innerHalf;

    const Vector3 on = rng.onUnitSphere();
    ASSERT_NEAR(glm::length(on), 1.0f, 1e-6f);
    onSum += on;

    const Vector2 c = rng.insideUnitCircle();
    ASSERT_LE(glm::length(c), 1.0f + 1e-6f);
    circleSum += c;
    if (glm::length(c) < 0.5f) ++innerCircle;

    const Quaternion q = rng.rotation();
    ASSERT_NEAR(glm::length(q), 1.0f, 1e-6f);
    // Uniform rotations spread a fixed axis evenly over the sphere, so its mean tends to zero.
    zSum += q * Vector3(0, 0, 1);
  }
  // Means near the centre, and volume fractions as for uniform points (1/8 and 1/4).
  EXPECT_LT(glm::length(insideSum / float(kPoints)), 0.02f);
  EXPECT_LT(glm::length(onSum / float(kPoints)), 0.03f);
  EXPECT_LT(glm::length(circleSum / float(kPoints)), 0.02f);
  EXPECT_LT(glm::length(zSum / float(kPoints)), 0.03f);
  EXPECT_NEAR(innerHalf / float(kPoints), 0.125f, 0.01f);
  EXPECT_NEAR(innerCircle / float(kPoints), 0.25f, 0.015f);
}

}  // namespace
}  // namespace engine
