#pragma once
// A particle emitter's state (headless: how many particles live and whether it plays;
// the front end draws them). Particles are born at `emissionRate` per second while it
// emits, or by Emit, and die after `startLifetime` seconds of game time.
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
  bool IsAlive() const { return isEmitting() || !lives_.empty(); }
  int particleCount() const { return static_cast<int>(lives_.size()); }
  float time() const { return time_; }  // into the current cycle

  void OnEnable() override;
  void Update() override;

 private:
  void Simulate(float dt);

  std::vector<float> lives_;  // seconds left per particle
  float time_ = 0;
  float toEmit_ = 0;  // fractional particles carried between frames
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
  bool autoPlayed_ = false;
};

}  // namespace engine
