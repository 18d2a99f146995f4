#pragma once
// The survival wave: resets the level's progress keys, configures every spawner from the
// wave entry named by `waveNumber`, counts the warm-up down, releases the spawners, fades
// the warm-up text out, and keeps the kill count on screen. The end-of-wave sequence
// (FinalWave) is the scene's to start.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/reflect/Reflect.h"
#include "engine/routine/Routine.h"

namespace engine {
class AudioSource;
class GameObject;
class GuiText;
}  // namespace engine

namespace game {

class FPSPlayer;
class NPCSpawner;
class WarmupDisplay;
class WaveText;

// One wave: per spawner (same index as the controller's NpcSpawners) how many enemies and
// the seconds between them. NpcLoads and NpcTypes are carried but not read.
struct MultiDimensionalInt {
  std::vector<int> NpcCounts;
  std::vector<int> NpcLoads;
  std::vector<float> NpcDelay;
  std::vector<engine::Ref<engine::GameObject>> NpcTypes;
};

class WaveManager : public engine::Component {
 public:
  engine::Ref<FPSPlayer> FPSPlayerComponent;
  std::vector<engine::Ref<NPCSpawner>> NpcSpawners;
  std::vector<MultiDimensionalInt> waves;
  float warmupTime = 30;
  float startTime = -512;
  float countDown = 0;
  int NpcsToSpawn = 0;  // total of the wave
  int killedNpcs = 0;
  int waveNumber = 1;  // 1-based entry of waves
  engine::AudioClipRef waveStartFx;
  engine::Ref<engine::AudioSource> asource;
  bool fxPlayed = false;
  engine::Ref<engine::GameObject> waveGuiObj, warmupGuiObj;                  // display templates
  engine::Ref<engine::GameObject> waveGuiObjInstance, warmupGuiObjInstance;  // their copies
  engine::Ref<game::WaveText> WaveText, WaveText2;                           // second: drop shadow
  engine::Ref<WarmupDisplay> WarmupText, WarmupText2;
  engine::Color tempColor{1, 1, 1, 1}, tempColor2{1, 1, 1, 1};
  engine::Ref<engine::GuiText> WarmupGUIText1, WarmupGUIText2;
  engine::AudioClipRef waveEndFx;
  bool fxPlayed2 = false;
  engine::Ref<engine::GameObject> win;
  bool robot = false;

  void Start() override;
  void Update() override;

  // The end-of-wave sequence.
  engine::Routine FinalWave();

  // What is wrong with the wave configuration, empty when nothing (each problem on a line).
  std::string ConfigurationProblems() const;

 private:
  engine::Routine StartWave();
  engine::Routine FadeWarmup();
  void ConfigureSpawners();
  void Release();
  void CreateDisplays();
  void SetKills();
  template <typename F>
  void EachWarmup(F&& f) {
    if (WarmupDisplay* a = WarmupText.get()) f(*a, tempColor);
    if (WarmupDisplay* b = WarmupText2.get()) f(*b, tempColor2);
  }
  std::vector<engine::Ref<NPCSpawner>> released_;  // the spawners the wave may release
};

}  // namespace game

namespace engine {
// Wave entries in content: {"NpcCounts": [12, 8], "NpcDelay": [4, 6]}.
template <>
struct ValueTraits<game::MultiDimensionalInt> {
  static Value To(const game::MultiDimensionalInt& w);
  static std::string From(const Value& v, game::MultiDimensionalInt& out, const ResolveContext& ctx);
  static std::string name() { return "MultiDimensionalInt"; }
};
}  // namespace engine
