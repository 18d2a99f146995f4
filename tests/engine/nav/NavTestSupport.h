#pragma once
// Shared layouts and helpers of the navigation tests.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/reflect/Reflect.h"

namespace nav_test {

using engine::Vector3;

struct Box {
  Vector3 center, size;
  // Horizontal distance from p to the box's footprint (0 inside).
  float FlatDistance(const Vector3& p) const {
    const float dx = std::max(std::abs(p.x - center.x) - size.x * 0.5f, 0.0f);
    const float dz = std::max(std::abs(p.z - center.z) - size.z * 0.5f, 0.0f);
    return std::hypot(dx, dz);
  }
};

// A 20 m square floor (top at y = 0) with a 3 m tall wall across the middle, 10 m long on
// x and open at both ends, between z = -5 and z = +5.
inline const Box kFloor{{0, -0.5f, 0}, {20, 1, 20}};
inline const Box kWall{{0, 1.5f, 0}, {10, 3, 1}};

inline engine::NavMeshSource FloorWithWall() {
  engine::NavMeshSource s;
  s.AddBox(kFloor.center, kFloor.size);
  s.AddBox(kWall.center, kWall.size);
  return s;
}

// Mutes the log echo and collects the lines written while it lives.
class LogCapture {
 public:
  LogCapture() : from_(engine::Log::NextLineNumber()), echo_(engine::Log::echo()) { engine::Log::SetEcho(false); }
  ~LogCapture() { engine::Log::SetEcho(echo_); }
  int count(std::string_view prefix, std::string_view part = "") const {
    int n = 0;
    for (const auto& l : engine::Log::LinesSince(from_))
      if (l.starts_with(prefix) && l.find(part) != std::string::npos) ++n;
    return n;
  }
  int warnings(std::string_view part = "") const { return count("warning: ", part); }
  int lines() const { return static_cast<int>(engine::Log::LinesSince(from_).size()); }

 private:
  std::size_t from_;
  bool echo_;
};

inline engine::NavMeshAgent* SpawnAgent(engine::Game& game, const Vector3& at, const std::string& name = "Enemy") {
  engine::GameObject* go = game.CreateObject(name);
  go->transform()->SetPosition(at);
  return go->AddComponent<engine::NavMeshAgent>();
}

// Runs frames of 1/60 s until `done` or `seconds` of game time have passed.
template <typename F>
inline void RunUntil(engine::Game& game, float seconds, F&& done) {
  const int frames = static_cast<int>(seconds * 60);
  for (int i = 0; i < frames && !done(); ++i) game.Frame(1.0f / 60.0f);
}
inline void RunFor(engine::Game& game, float seconds) {
  RunUntil(game, seconds, [] { return false; });
}

inline float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace nav_test
