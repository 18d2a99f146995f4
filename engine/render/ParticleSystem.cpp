/*
 * Simulates a particle emitter. Play, Stop and Pause only set flags and clocks; Simulate, run from
 * Update with the frame's time step, then moves and ages particles, removes dead ones and emits
 * new ones through Emit. time_ is the position within the current cycle, and toEmit_ carries the
 * fraction of a particle still owed between frames.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"

namespace engine {

void ParticleSystem::OnEnable() {
  // autoPlayed_ limits this to the first enable, so disabling and enabling again does not restart
  // the effect.
  if (playOnAwake && !autoPlayed_) {
    autoPlayed_ = true;
    Play();
  }
}

void ParticleSystem::Play() {
  // Resuming keeps the clock and the owed fraction.
  if (paused_) {
    paused_ = false;
    return;
  }
  // Play has no effect on a system still emitting, but restarts the clock of one that is only
  // waiting for its last particles.
  if (!playing_ || !emitting_) {
    time_ = 0;
    toEmit_ = 0;
  }
  playing_ = emitting_ = true;
}

void ParticleSystem::Stop(bool clear) {
  // Particles kept here still move and die, because Simulate handles them before it checks
  // playing_.
  playing_ = emitting_ = paused_ = false;
  time_ = 0;
  toEmit_ = 0;
  if (clear) particles_.clear();
}

void ParticleSystem::Pause() {
  // Ignored when not playing; otherwise the next Play would count as a resume and start nothing.
  if (playing_) paused_ = true;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int n) {
  // Particles beyond the limit are dropped, not postponed. The outer max keeps the clamp's bounds
  // in order when maxParticles has been lowered below the current count.
  const int room = std::max(0, maxParticles - particleCount());
  n = std::clamp(n, 0, room);
  const float life = std::max(0.0f, startLifetime);
  const Transform* t = transform();
  const Vector3 origin = t->position();
  const Vector3 forward = Normalized(t->forward());
  // Two axes across the forward one.
  const Vector3 side = std::abs(forward.y) < 0.99f ? Normalized(Cross(Vector3(0, 1, 0), forward)) : Vector3(1, 0, 0);
  // The X axis stands in for side when forward is within about 8 degrees of vertical, where its
  // cross product with up shrinks towards zero.
  const Vector3 across = Cross(forward, side);
  const float maxAngle = std::clamp(shapeAngle, 0.0f, 180.0f) * kDeg2Rad;
  particles_.reserve(particles_.size() + static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Directions spread evenly over the cap of the cone.
    const float cosA = 1 - NextUnit() * (1 - std::cos(maxAngle));
    // Drawing the cosine evenly, rather than the angle, avoids crowding at the centre. With
    // shapeAngle 90, a draw of 0.5 gives cosA 0.5, 60 degrees off forward. The max stops rounding
    // from putting a negative number under the root.
    const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
    const float turn = NextUnit() * 2 * kPi;
    const Vector3 dir = forward * cosA + (side * std::cos(turn) + across * std::sin(turn)) * sinA;
    particles_.push_back({origin, dir * startSpeed, life, life});
  }
}

float ParticleSystem::NextUnit() {
  // Zero would stay zero through the shifts, so it is replaced by a seed. The object's address
  // goes into it, so the sequence can differ between runs.
  if (rng_ == 0) rng_ = 0x9E3779B9u ^ static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this) >> 4);
  rng_ ^= rng_ << 13;  // xorshift32
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The upper 24 bits fit a float exactly, so the result is at least 0 and always below 1.
  return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

float ParticleSystem::SizeOf(const Particle& p) const {
  // Runs from 0 at birth to 1 at death. With startSize 2 and sizeOverLifetime 0.5, a particle
  // halfway through its life has size 1.5.
  const float age = p.lifetime > 0 ? 1 - p.life / p.lifetime : 1;
  return startSize * (1 + (sizeOverLifetime - 1) * std::clamp(age, 0.0f, 1.0f));
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  Color c = startColor;
  if (fadeOut && p.lifetime > 0) c.w *= std::clamp(p.life / p.lifetime, 0.0f, 1.0f);
  return c;
}

void ParticleSystem::Update() { Simulate(game().time().deltaTime); }

void ParticleSystem::Simulate(float dt) {
  // Written as a negation so that a NaN step is rejected too.
  if (paused_ || !(dt > 0)) return;
  const Vector3 fall(0, -9.81f * gravityModifier * dt, 0);
  for (Particle& p : particles_) {
    p.life -= dt;
    p.velocity += fall;
    p.position += p.velocity * dt;
  }
  // Done before emitting, so the dead free their room under maxParticles in the same frame.
  std::erase_if(particles_, [](const Particle& p) { return p.life <= 0; });
  if (!playing_) return;
  if (emitting_) {
    const float d = std::max(duration, 1e-3f);
    float span = dt;
    time_ += dt;
    if (time_ >= d) {
      if (loop) {
        // Keeps the overshoot: with a duration of 5, a clock at 5.02 wraps to 0.02, and the whole
        // frame still emits.
        time_ = std::fmod(time_, d);
      } else {
        // With a duration of 1, a clock at 0.98 and a step of 0.05 reach 1.03, leaving a span of
        // 0.02.
        span -= time_ - d;  // only the part of the frame before the end emits
        time_ = d;
        emitting_ = false;
      }
    }
    // At 10 per second and 60 frames per second each frame adds about 0.167, so a particle appears
    // roughly every sixth frame.
    toEmit_ += std::max(0.0f, emissionRate) * std::max(0.0f, span);
    const float whole = std::floor(toEmit_);
    toEmit_ -= whole;
    // The cap keeps the conversion to int in range; Emit then cuts the count to the room left.
    Emit(static_cast<int>(std::min(whole, 1e6f)));
  }
  // A one-shot that has finished emitting plays until its last particle is gone.
  if (!emitting_ && particles_.empty()) playing_ = false;
}

TOVAK_REGISTER(ParticleSystem, Component) {
  t.Field("duration", &ParticleSystem::duration);
  t.Field("loop", &ParticleSystem::loop);
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("startLifetime", &ParticleSystem::startLifetime);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("emissionRate", &ParticleSystem::emissionRate);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("gravityModifier", &ParticleSystem::gravityModifier);
  t.Field("shapeAngle", &ParticleSystem::shapeAngle);
  t.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
  t.Field("fadeOut", &ParticleSystem::fadeOut);
  t.Field("additive", &ParticleSystem::additive);
  t.ReadOnly("isPlaying", &ParticleSystem::isPlaying);
  t.ReadOnly("particleCount", &ParticleSystem::particleCount);
  t.Method("Play", &ParticleSystem::Play);
  // The cast picks the overload of Stop that takes no arguments.
  t.Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
  t.Method("Clear", &ParticleSystem::Clear);
  t.Method("Emit", &ParticleSystem::Emit);
}

}  // namespace engine
