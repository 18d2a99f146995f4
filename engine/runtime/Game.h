#pragma once
// One running game: its scenes, clock, random stream, input, host line, preference store
// and engine systems, and the one Frame(dt) that fixes the order of everything.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/host/HostActivity.h"
#include "engine/input/Input.h"
#include "engine/math/Rng.h"

namespace engine {

class PrefStore;
class ContentLibrary;
struct RoutineTask;

// An engine module's per-game service (physics world, navigation, animation, audio...).
// Each hook names the frame phase it runs in.
class GameSystem {
 public:
  virtual ~GameSystem() = default;
  virtual void FixedStep(float /*dt*/) {}                         // phase 4, after FixedUpdate
  virtual void AfterUpdate(float /*dt*/, float /*unscaledDt*/) {}  // phase 6 (tweens)
  virtual void Animate(float /*dt*/) {}                            // phase 7
  virtual void AfterAnimate(float /*dt*/) {}  // phase 7, once every system's Animate ran (the posed scene)
  virtual void Render() {}                                         // phase 9
  // A scene load has created every object of the scene and set every field and reference
  // (colliders know their shapes and places), and no Awake or OnEnable of the scene has run.
  virtual void SceneBuilt(Scene&) {}
  // The outermost activation batch is closing (a scene load, a prefab instance, Instantiate):
  // these objects are about to get Awake and OnEnable, in this order; their fields are set.
  virtual void BeforeAwake(const std::vector<GameObject*>& /*objects*/) {}
  // After the scene's Awake and OnEnable ran (Start comes on the next frame).
  virtual void SceneLoaded(Scene&) {}
  virtual void FrameEnd() {}                                       // phase 10, after destroys
};

// Where an engine module's system sits: within every frame phase, the systems that join it
// run in this order, lowest first. A module's system takes part only in the phases whose
// hooks it overrides, so the order matters where two share a phase:
enum class SystemOrder : int {
  // Phase 4 alone; its pass over moved static colliders follows every Animate in phase 7.
  Physics = 100,
  // Bakes the navigation mesh when a scene is built, before its Awake; moves agents in
  // phase 6, before Tween.
  Navigation = 300,
  // Mixes at frame end (phase 10), before the GUI closes its pass.
  Audio = 500,
  // Phase 6, after the agents moved.
  Tween = 600,
  // Phase 7: clips write their curves after tweens, so animation has the last word.
  Animation = 700,
  // The UI last: the screen size, then the event system (reset on scene load), then the
  // immediate-mode GUI (its render pass and its end-of-frame check of missed clicks).
  Screen = 900,
  EventSystem = 901,
  Gui = 902,
};
// The slot right before or after a named one (probes that time a system).
constexpr SystemOrder Before(SystemOrder o) { return static_cast<SystemOrder>(static_cast<int>(o) - 1); }
constexpr SystemOrder After(SystemOrder o) { return static_cast<SystemOrder>(static_cast<int>(o) + 1); }

struct GameConfig {
  std::uint64_t seed = 1;
  std::filesystem::path contentRoot;  // content/ folder; empty: no content (tests)
  PrefStore* prefs = nullptr;         // not owned; null: an in-memory store of the game's own
  HostActivity* host = nullptr;       // not owned; null: calls are logged and dropped
  std::string language = "en";
  float fixedDeltaTime = 0.02f;
  int maxFixedStepsPerFrame = 8;
  float maximumDeltaTime = 1.0f / 3.0f;
  bool headless = true;
};

struct TimeState {
  double time = 0;              // game time (scaled)
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;
  double fixedTime = 0;
  double levelLoadTime = 0;
  double dspTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float smoothDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  double accumulator = 0;
  std::uint64_t frameCount = 0;
  std::uint64_t fixedStepCount = 0;
  bool inFixedStep = false;
};

class Game final : public World {
 public:
  explicit Game(GameConfig config = {});
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The game the static facades (Time, Random, Input, Prefs) read; the last constructed
  // or made current on this thread.
  static Game& Current();
  static Game* CurrentOrNull();
  void MakeCurrent();

  // Runs one frame of `dt` seconds of real time. The order, fixed here and nowhere else:
  //  1. host answers queued since the last frame are delivered;
  //  2. input edges are computed;
  //  3. Start of components enabled since the last frame;
  //  4. fixed steps: the accumulator gains dt × timeScale; per step (capped per frame):
  //     FixedUpdate of all, the physics step with its contact callbacks, then routines
  //     waiting on the next fixed step;
  //  5. Update of all;
  //  6. routines waiting on a frame, game time, real time or a condition; tweens;
  //  7. animation, then what reads the posed scene (physics takes in moved static colliders);
  //  8. LateUpdate of all;
  //  9. render and the immediate-mode GUI pass;
  // 10. deferred destroys, then a pending scene load.
  // At time scale 0 every phase but the fixed steps still runs, with a scaled delta of 0.
  void Frame(float dt);

  // ---- Objects ----
  // A new active object (in the active scene unless a parent is given).
  GameObject* CreateObject(std::string name, Transform* parent = nullptr) override;
  // Clones an object or prefab with its components and children. References inside the
  // original point into the copy; the copy keeps the original's name.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) override;
  GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr);
  // At the end of the frame (or after `delay` seconds of game time); children go too.
  void Destroy(GameObject* object, float delay = 0) override;
  void Destroy(Component* component, float delay = 0);
  // Moves a root object (and its children) to the scene that survives loads.
  void DontDestroyOnLoad(GameObject* object) override;

  // ---- Finding (over every loaded scene: the active one, then the surviving one) ----
  // A path with '/' names a root then children ("Player/Main Camera", inactive included);
  // a bare name the first active object of that name.
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;  // first active
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // The first object tagged "MainCamera" that is active.
  GameObject* mainCamera() const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  std::vector<Component*> FindComponents(const TypeInfo& type, bool includeInactive) const;

  // ---- Scenes ----
  Scene& activeScene() const { return *activeScene_; }
  Scene& persistentScene() const { return *persistentScene_; }
  // Loads by name or build index at the end of the frame; code after the call still runs.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);
  // Loads at once (used before the first frame and by tools); false when it failed.
  bool LoadSceneNow(std::string_view name);
  // Loads a scene given as a value (an inline scene) at once, systems notified as for a file.
  bool LoadSceneValueNow(const Value& scene, std::string name, const std::string& source);
  // Replaces the active scene with an empty one of that name (no systems are told: a scene
  // built in code calls NotifySceneLoaded when it is complete; its objects woke as they
  // were made, so SceneBuilt is not called for it).
  Scene& ResetScene(std::string name);
  void NotifySceneLoaded();
  bool sceneLoadPending() const { return !pendingScene_.empty(); }
  ContentLibrary& content() const { return *content_; }

  // ---- Services ----
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  Rng& random() { return random_; }
  InputState& input() { return input_; }
  PrefStore& prefs() const { return *prefs_; }
  HostActivity* host() const { return host_; }
  HostInbox& hostInbox() { return hostInbox_; }
  const GameConfig& config() const { return config_; }
  std::string language() const { return config_.language; }
  void SetLanguage(std::string lang) { config_.language = std::move(lang); }
  // Run OnGUI in phase 9 even without a window (a scenario is about to click a GUI button).
  void SetGuiPass(bool on) { guiPass_ = on; }
  // Audio clock source; by default the clock follows unscaled time.
  void SetDspClock(std::function<double()> clock) { dspClock_ = std::move(clock); }

  // The engine system of type S (or derived from it); null when this game has none (a
  // module that is optional, such as audio, or was not linked).
  template <typename S>
  S* Find() const {
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<S*>(s.get())) return t;
    return nullptr;
  }
  // The engine system of type S, which this game must have: its absence means the module
  // was linked without its registration (not whole-archive), so it is logged and the
  // process terminates.
  template <typename S>
  S& Require() const {
    if (S* s = Find<S>()) return *s;
    MissingSystem(typeid(S));
  }
  using SystemFactory = std::function<std::unique_ptr<GameSystem>(Game&)>;
  // Engine modules add their systems here from static initialisers; every game gets one of
  // each (unless the factory returns null), ordered by `order`, then by registration.
  static void RegisterSystem(SystemOrder order, SystemFactory factory);

  double realtimeSinceStartup() const override { return time_.realtimeSinceStartup; }

  // ---- Internals used by GameObject, Component and the routines (see World) ----
  void UpdateLive(Component& c) override;
  void StopRoutinesOf(Component& c, std::string_view name = {}, bool all = true) override;
  void StartRoutineTask(Component& owner, std::string_view name, Routine routine) override;
  bool IsRoutineRunning(const Component& owner, std::string_view name) const override;
  void EndActivationBatch() override;

 private:
  friend class GameObject;
  friend class Component;
  friend struct WaitAwaiter;
  friend class Routine;

  struct DelayedDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double when = 0;
  };

  [[noreturn]] static void MissingSystem(const std::type_info& type);
  // The one place that makes a game (or none) current: the facades of the layers below read it.
  static void SetCurrent(Game* game);
  void DeliverHostMessages();
  void RunStarts();
  void RunFixedSteps();
  void RunRoutines(WaitKind phase);
  void ResumeTask(RoutineTask& t);
  void SweepRoutines();
  void ProcessDestroys();
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void CompactLists();
  void AddToLists(std::vector<Component*>& started);
  GameObject* CloneTree(const GameObject& src, Transform* parent, std::vector<std::pair<const Component*, Component*>>& comps,
                        std::unordered_map<const Object*, Object*>& map);
  void CollectDead(GameObject* go);
  void LoadPending();
  bool BuildScene(Scene& scene, const std::function<bool()>& load);
  void UnloadScene(Scene& s);
  void Dispatch(std::vector<Component*>& list, void (Component::*hook)());

  GameConfig config_;
  TimeState time_;
  Rng random_;
  InputState input_;
  HostInbox hostInbox_;
  HostActivity* host_ = nullptr;
  std::unique_ptr<PrefStore> ownPrefs_;
  PrefStore* prefs_ = nullptr;
  std::unique_ptr<ContentLibrary> content_;
  std::unique_ptr<Scene> activeScene_;
  std::unique_ptr<Scene> persistentScene_;
  std::vector<std::unique_ptr<GameSystem>> systems_;
  std::function<double()> dspClock_;

  std::vector<Component*> updateList_, fixedList_, lateList_, guiList_;
  std::vector<Component*> pendingStart_;
  std::unordered_set<const Component*> deadComponents_;  // deleted since the last compaction
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> destroyComponentQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<std::unique_ptr<RoutineTask>> routines_;
  int resumeDepth_ = 0;
  std::string pendingScene_;
  bool guiPass_ = false;
  bool inFrame_ = false;
  Game* previousCurrent_ = nullptr;
};

// ---- Static facades over the current game ----
struct Time {
  static float deltaTime();  // fixedDeltaTime inside a fixed step
  static float unscaledDeltaTime();
  static float smoothDeltaTime();
  static float time();  // fixed time inside a fixed step
  static float unscaledTime();
  static float timeScale();
  static void SetTimeScale(float s);
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float s);
  static float timeSinceLevelLoad();
  static float realtimeSinceStartup();
  static std::uint64_t frameCount();
  static double dspTime();
};

struct Random {
  static float value();
  static float Range(float a, float b);  // both ends included
  static int Range(int a, int b);        // a included, b excluded
  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();
  static Vector2 insideUnitCircle();
  static Quaternion rotation();
  static void InitState(std::uint64_t seed);
};

// ---- Template definitions ----
template <typename T>
T* Game::FindObjectOfType(bool includeInactive) const {
  for (Scene* s : {activeScene_.get(), persistentScene_.get()})
    for (const auto& o : s->objects())
      if (includeInactive || o->activeInHierarchy())
        if (auto* c = o->GetComponent<T>()) return c;
  return nullptr;
}

template <typename T>
std::vector<T*> Game::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (Scene* s : {activeScene_.get(), persistentScene_.get()})
    for (const auto& o : s->objects())
      if (includeInactive || o->activeInHierarchy())
        for (T* c : o->GetComponents<T>()) out.push_back(c);
  return out;
}

}  // namespace engine
