#pragma once
// The ears of the scene: 3D sounds are attenuated and panned relative to its transform.
// One is expected per scene; with none, the listener sits at the origin facing +Z.
#include "engine/reflect/Reflect.h"

namespace engine {

class AudioSystem;

class AudioListener : public Component {
 public:
  // Master volume and pause of every sound (sources may opt out of either).
  static inline float volume = 1;
  static inline bool pause = false;

  ~AudioListener() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  AudioSystem* system_ = nullptr;
};

}  // namespace engine
