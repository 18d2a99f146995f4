#pragma once
// A particle emitter. Particles are born at `emissionRate` per second while it emits, or by
// Emit, at the emitter's position, moving at `startSpeed` in a cone of `shapeAngle` degrees
// around its forward axis; they fall with `gravityModifier` and die after `startLifetime`
// seconds of game time. They live in world space, simulated headless; the front end draws
// each as a camera-facing soft disc of its current size and colour.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class ParticleSystem : public Component {
 public:
  float duration = 5;  // seconds of emission per cycle
  bool loop = true;
  bool playOnAwake = true;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor{1, 1, 1, 1};
  float emissionRate = 10;  // particles per second while emitting
  int maxParticles = 1000;
  float gravityModifier = 0;   // times the world's 9.81 m/s² downwards
  float shapeAngle = 25;       // half-angle of the emission cone, degrees (180: every way)
  float sizeOverLifetime = 1;  // size at death, as a factor of startSize
  bool fadeOut = true;         // alpha falls to 0 over the particle's life
  bool additive = false;       // drawn adding light (sparks, fire) rather than blended (smoke, blood)

  struct Particle {
    Vector3 position{0, 0, 0};
    Vector3 velocity{0, 0, 0};
    float life = 0;      // seconds left
    float lifetime = 0;  // seconds at birth
  };

  // Starts (or resumes) emitting from the start of a cycle.
  void Play();
  // Stops emitting; the living particles play out unless `clear`.
  void Stop() { Stop(false); }
  void Stop(bool clear);
  void Pause();
  // Removes every living particle.
  void Clear();
  // Adds n particles at once (up to maxParticles), playing or not.
  void Emit(int n);

  // Emitting, or a finished one-shot whose particles still live; false once stopped.
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isEmitting() const { return playing_ && emitting_ && !paused_; }
  bool IsAlive() const { return isEmitting() || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }  // into the current cycle
  const std::vector<Particle>& particles() const { return particles_; }
  // Size and colour of a living particle now.
  float SizeOf(const Particle& p) const;
  Color ColorOf(const Particle& p) const;

  void OnEnable() override;
  void Update() override;

 private:
  void Simulate(float dt);

  float NextUnit();  // uniform in [0, 1), the emitter's own stream (draws never shift the game's)

  std::vector<Particle> particles_;
  std::uint32_t rng_ = 0;
  float time_ = 0;
  float toEmit_ = 0;  // fractional particles carried between frames
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
  bool autoPlayed_ = false;
};

}  // namespace engine
