#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"

namespace engine {

void ParticleSystem::OnEnable() {
  if (playOnAwake && !autoPlayed_) {
    autoPlayed_ = true;
    Play();
  }
}

void ParticleSystem::Play() {
  if (paused_) {
    paused_ = false;
    return;
  }
  if (!playing_ || !emitting_) {
    time_ = 0;
    toEmit_ = 0;
  }
  playing_ = emitting_ = true;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = emitting_ = paused_ = false;
  time_ = 0;
  toEmit_ = 0;
  if (clear) lives_.clear();
}

void ParticleSystem::Pause() {
  if (playing_) paused_ = true;
}

void ParticleSystem::Clear() { lives_.clear(); }

void ParticleSystem::Emit(int n) {
  const int room = std::max(0, maxParticles - particleCount());
  n = std::clamp(n, 0, room);
  const float life = std::max(0.0f, startLifetime);
  lives_.insert(lives_.end(), static_cast<std::size_t>(n), life);
}

void ParticleSystem::Update() { Simulate(game().time().deltaTime); }

void ParticleSystem::Simulate(float dt) {
  if (paused_ || !(dt > 0)) return;
  for (float& l : lives_) l -= dt;
  std::erase_if(lives_, [](float l) { return l <= 0; });
  if (!playing_) return;
  if (emitting_) {
    const float d = std::max(duration, 1e-3f);
    float span = dt;
    time_ += dt;
    if (time_ >= d) {
      if (loop) {
        time_ = std::fmod(time_, d);
      } else {
        span -= time_ - d;  // only the part of the frame before the end emits
        time_ = d;
        emitting_ = false;
      }
    }
    toEmit_ += std::max(0.0f, emissionRate) * std::max(0.0f, span);
    const float whole = std::floor(toEmit_);
    toEmit_ -= whole;
    Emit(static_cast<int>(std::min(whole, 1e6f)));
  }
  // A one-shot that has finished emitting plays until its last particle is gone.
  if (!emitting_ && lives_.empty()) playing_ = false;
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
  t.ReadOnly("isPlaying", &ParticleSystem::isPlaying);
  t.ReadOnly("particleCount", &ParticleSystem::particleCount);
  t.Method("Play", &ParticleSystem::Play);
  t.Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
  t.Method("Clear", &ParticleSystem::Clear);
  t.Method("Emit", &ParticleSystem::Emit);
}

}  // namespace engine
