/*
 * Runs one survival wave as a chain of routines. Start builds the displays and launches StartWave,
 * which sets up the spawners while they are paused, counts down each frame, calls Release at zero
 * and hands over to FadeWarmup a little later. Spawned enemies that die raise killedNpcs through
 * their spawner, and Update copies that number to the screen. The warm-up colours live in
 * tempColor and tempColor2, which the routines change and write back to the displays. FinalWave
 * stands apart from this chain and is started from elsewhere.
 */
#include "game/enemies/WaveManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Game.h"
#include "engine/ui/GuiText.h"
#include "game/enemies/NPCSpawner.h"
#include "game/enemies/WarmupDisplay.h"
#include "game/enemies/WaveText.h"
#include "game/player/FPSPlayer.h"
#include "game/player/PlayerContext.h"
#include "game/progress/ProgressKeys.h"

namespace game {

namespace {
constexpr float kWarmupHold = 3;     // seconds after startTime before the countdown runs
constexpr float kFadeFrom = -2.75f;  // the countdown the warm-up text starts fading at
}  // namespace

std::string WaveManager::ConfigurationProblems() const {
  std::string out;
  auto add = [&](std::string line) {
    if (!out.empty()) out += '\n';
    out += line;
  };
  // Without a valid wave entry there is nothing to check the spawners against, so this is the only
  // problem reported.
  if (waveNumber < 1 || waveNumber > static_cast<int>(waves.size())) {
    add(engine::Str("waveNumber ", waveNumber, " names no entry of waves (", waves.size(), " entries)"));
    return out;
  }
  const MultiDimensionalInt& w = waves[static_cast<std::size_t>(waveNumber - 1)];
  for (std::size_t i = 0; i < NpcSpawners.size(); ++i) {
    if (!NpcSpawners[i]) continue;
    if (i >= w.NpcCounts.size()) add(engine::Str("wave ", waveNumber, ": NpcCounts has no entry for spawner ", i));
    else if (w.NpcCounts[i] < 0) add(engine::Str("wave ", waveNumber, ": NpcCounts[", i, "] is negative"));
    // Written as "not at least zero" so that a NaN delay is caught as well as a negative one.
    if (i >= w.NpcDelay.size()) add(engine::Str("wave ", waveNumber, ": NpcDelay has no entry for spawner ", i));
    else if (!(w.NpcDelay[i] >= 0)) add(engine::Str("wave ", waveNumber, ": NpcDelay[", i, "] is not a delay"));
  }
  return out;
}

void WaveManager::Start() {
  for (IntKey k : {keys::Kid, keys::Page, keys::Slender, keys::EndLevel, keys::GoldLevel}) Set(k, 0);
  if (!FPSPlayerComponent) FPSPlayerComponent = PlayerContext::Find(game()).vitals;
  engine::AudioSource* s = gameObject()->AddComponent<engine::AudioSource>();
  // Zero blend makes the sound flat, equally loud wherever this object stands.
  s->spatialBlend = 0;
  s->playOnAwake = false;
  asource = s;
  // Must come before the steps below: they reach the texts through the references this fills and
  // skip those that are missing.
  CreateDisplays();
  SetKills();
  // Takes over the colours set on the displays. StartWave writes tempColor back every frame, so
  // without this the texts would turn to its default white.
  EachWarmup([&](WarmupDisplay& d, engine::Color& c) {
    c = d.textColor;
    d.countDown = countDown;
  });
  if (robot) {
    if (game::WaveText* a = WaveText.get()) a->robot = true;
    if (game::WaveText* b = WaveText2.get()) b->robot = true;
  }
  StartRoutine("StartWave", StartWave());
}

void WaveManager::CreateDisplays() {
  const engine::Quaternion rot = transform()->rotation();
  // A copy that already exists is kept, so a second display is never made.
  if (waveGuiObj && !waveGuiObjInstance) waveGuiObjInstance = game().Instantiate(*waveGuiObj, engine::Vector3(0, 0, 0), rot);
  if (warmupGuiObj && !warmupGuiObjInstance)
    warmupGuiObjInstance = game().Instantiate(*warmupGuiObj, engine::Vector3(0, 0, 0), rot);
  if (engine::GameObject* kills = waveGuiObjInstance.get()) {
    // Inactive children are searched too. The order found decides the roles: the first is the main
    // text, the second its companion.
    std::vector<game::WaveText*> texts = kills->GetComponentsInChildren<game::WaveText>(true);
    if (!texts.empty()) WaveText = texts[0];
    if (texts.size() > 1) WaveText2 = texts[1];
  }
  if (engine::GameObject* warm = warmupGuiObjInstance.get()) {
    std::vector<WarmupDisplay*> texts = warm->GetComponentsInChildren<WarmupDisplay>(true);
    if (!texts.empty()) WarmupText = texts[0];
    if (texts.size() > 1) WarmupText2 = texts[1];
  }
  if (WarmupDisplay* a = WarmupText.get()) WarmupGUIText1 = a->GetComponent<engine::GuiText>();
  if (WarmupDisplay* b = WarmupText2.get()) WarmupGUIText2 = b->GetComponent<engine::GuiText>();
}

void WaveManager::SetKills() {
  if (game::WaveText* a = WaveText.get()) a->waveGui2 = killedNpcs;
  if (game::WaveText* b = WaveText2.get()) b->waveGui2 = killedNpcs;
}

void WaveManager::Update() {
  const game::WaveText* shown = WaveText.get();
  // The first text stands for both when looking for a changed count; a nonzero Page or Kid key
  // forces the copy every frame.
  if ((shown && shown->waveGui2 != killedNpcs) || Get(keys::Page) != 0 || Get(keys::Kid) != 0) SetKills();
}

void WaveManager::ConfigureSpawners() {
  released_.clear();
  const std::string problems = ConfigurationProblems();
  if (!problems.empty())
    engine::Log::Error(engine::Str("WaveManager \"", gameObject()->path(), "\": ", problems,
                                   " (the spawners concerned stay paused)"));
  const bool haveWave = waveNumber >= 1 && waveNumber <= static_cast<int>(waves.size());
  for (std::size_t i = 0; i < NpcSpawners.size(); ++i) {
    NPCSpawner* sp = NpcSpawners[i].get();
    if (!sp) continue;
    // Every spawner is paused and reset before its entry is checked, so one skipped below stays
    // paused and keeps its former count and delay.
    sp->pauseSpawning = true;
    sp->spawnedNpcAmt = 0;
    sp->huntPlayer = false;
    sp->unlimitedSpawning = false;
    if (!haveWave) continue;
    const MultiDimensionalInt& w = waves[static_cast<std::size_t>(waveNumber - 1)];
    // Same tests as in ConfigurationProblems; keep the two in step, or a spawner could be left out
    // without a message.
    if (i >= w.NpcCounts.size() || i >= w.NpcDelay.size() || w.NpcCounts[i] < 0 || !(w.NpcDelay[i] >= 0)) continue;
    sp->NpcsToSpawn = w.NpcCounts[i];
    sp->spawnDelay = w.NpcDelay[i];
    // Sums accepted entries only: counts of 12 and 8 make 20, but if the second has no valid delay
    // the total is 12.
    NpcsToSpawn += w.NpcCounts[i];
    released_.emplace_back(sp);
  }
}

void WaveManager::Release() {
  for (const engine::Ref<NPCSpawner>& r : released_)
    if (NPCSpawner* sp = r.get()) sp->pauseSpawning = false;
  EachWarmup([&](WarmupDisplay& d, engine::Color&) {
    d.waveBegins = true;
    if (robot) d.robot = true;
  });
  // Set even without a start clip. It is what keeps StartWave from releasing again on each frame
  // between zero and the start of the fade.
  fxPlayed = true;
  if (waveStartFx)
    if (engine::AudioSource* s = asource.get()) s->PlayOneShot(waveStartFx, 1);
}

engine::Routine WaveManager::StartWave() {
  countDown = warmupTime;
  // Cleared before ConfigureSpawners, which adds to it.
  NpcsToSpawn = 0;
  tempColor.w = 1;
  tempColor2.w = 1;
  EachWarmup([](WarmupDisplay& d, engine::Color&) { d.waveBegins = false; });
  ConfigureSpawners();
  for (;;) {
    // With the default startTime of -512 the hold has already passed at time 0, since 512 > 3. A
    // startTime of 0 holds the countdown until just after second 3.
    const bool running = engine::Time::time() - startTime > kWarmupHold;
    if (running) countDown -= engine::Time::deltaTime();
    EachWarmup([&](WarmupDisplay& d, engine::Color& c) {
      // Undoes the sinking of an earlier fade.
      d.verticalOffsetAmt = d.verticalOffset;
      if (running) d.waveComplete = false;
      d.textColor = c;
      d.countDown = countDown;
    });
    // The release no longer waits on a start clip: without one the wave would never start.
    if (countDown <= 0 && !fxPlayed) Release();
    // The countdown runs on below zero, so the text stays for about 2.75 seconds after the
    // release. With a warm-up of 30 seconds, the spawners start at about 30 and the fade at about
    // 32.75 seconds of counting.
    if (countDown > kFadeFrom) {
      co_await engine::NextFrame();
      continue;
    }
    break;
  }
  StartRoutine("FadeWarmup", FadeWarmup());
  // Clears the latch so that another run of StartWave can release its spawners.
  fxPlayed = false;
}

engine::Routine WaveManager::FadeWarmup() {
  for (;;) {
    const float dt = engine::Time::deltaTime();
    // Opacity falls by one per second, so a full colour fades in about a second, in which the text
    // shifts by 0.05 of the screen height. Both values fall even if a display is missing, so the
    // loop still ends.
    tempColor.w -= dt;
    tempColor2.w -= dt;
    EachWarmup([&](WarmupDisplay& d, engine::Color& c) {
      d.verticalOffsetAmt -= 0.05f * dt;
      d.textColor = c;
      // Applied here as well, so the new colour and place show without waiting for the display's
      // own Update.
      d.Apply();
    });
    if (tempColor.w <= 0 && tempColor2.w <= 0) {
      if (engine::GuiText* g = WarmupGUIText1.get()) g->SetEnabled(false);
      if (engine::GuiText* g = WarmupGUIText2.get()) g->SetEnabled(false);
      co_return;
    }
    co_await engine::NextFrame();
  }
}

engine::Routine WaveManager::FinalWave() {
  EachWarmup([](WarmupDisplay& d, engine::Color&) { d.waveComplete = true; });
  Set(keys::EndLevel, 1);
  // Unlocks one step at most, and only while the next level is still locked: on level 3 with 3
  // unlocked it becomes 4, and finishing level 3 again leaves it at 4.
  if (Get(keys::LevelUnlock) < Get(keys::Level) + 1) Set(keys::LevelUnlock, Get(keys::LevelUnlock) + 1);
  // The slow motion is tied to the end clip: without a clip neither happens, and fxPlayed2 keeps
  // both to one time.
  if (waveEndFx && !fxPlayed2) {
    if (engine::AudioSource* s = asource.get()) s->PlayOneShot(waveEndFx, 1);
    if (FPSPlayer* p = FPSPlayerComponent.get()) p->StartRoutine("ActivateBulletTime", p->ActivateBulletTime(1));
    fxPlayed2 = true;
  }
  if (WarmupDisplay* d = WarmupText.get()) d->SetEnabled(false);
  co_await engine::Wait(0.1);
  if (WarmupDisplay* d = WarmupText.get()) d->SetEnabled(true);
  // The win object appears about 1.6 seconds after the sequence starts, counting both waits.
  co_await engine::Wait(1.5);
  if (engine::GameObject* w = win.get()) w->SetActive(true);
}

TOVAK_REGISTER(WaveManager, engine::Component) {
  t.Field("FPSPlayerComponent", &WaveManager::FPSPlayerComponent);
  t.Field("NpcSpawners", &WaveManager::NpcSpawners);
  t.Field("waves", &WaveManager::waves);
  t.Field("warmupTime", &WaveManager::warmupTime);
  t.Field("startTime", &WaveManager::startTime);
  t.State("countDown", &WaveManager::countDown);
  t.State("NpcsToSpawn", &WaveManager::NpcsToSpawn);
  t.State("killedNpcs", &WaveManager::killedNpcs);
  t.Field("waveNumber", &WaveManager::waveNumber);
  t.Field("waveStartFx", &WaveManager::waveStartFx);
  t.State("asource", &WaveManager::asource);
  t.State("fxPlayed", &WaveManager::fxPlayed);
  t.Field("waveGuiObj", &WaveManager::waveGuiObj);
  t.Field("warmupGuiObj", &WaveManager::warmupGuiObj);
  t.State("waveGuiObjInstance", &WaveManager::waveGuiObjInstance);
  t.State("warmupGuiObjInstance", &WaveManager::warmupGuiObjInstance);
  t.State("WaveText", &WaveManager::WaveText);
  t.State("WaveText2", &WaveManager::WaveText2);
  t.State("WarmupText", &WaveManager::WarmupText);
  t.State("WarmupText2", &WaveManager::WarmupText2);
  t.State("tempColor", &WaveManager::tempColor);
  t.State("tempColor2", &WaveManager::tempColor2);
  t.State("WarmupGUIText1", &WaveManager::WarmupGUIText1);
  t.State("WarmupGUIText2", &WaveManager::WarmupGUIText2);
  t.Field("waveEndFx", &WaveManager::waveEndFx);
  t.State("fxPlayed2", &WaveManager::fxPlayed2);
  t.Field("win", &WaveManager::win);
  t.Field("robot", &WaveManager::robot);
  t.Method("FinalWave", &WaveManager::FinalWave);
  t.Method("ConfigurationProblems", &WaveManager::ConfigurationProblems);
}

}  // namespace game

namespace engine {

Value ValueTraits<game::MultiDimensionalInt>::To(const game::MultiDimensionalInt& w) {
  return Value::Map{{"NpcCounts", ValueTraits<std::vector<int>>::To(w.NpcCounts)},
                    {"NpcLoads", ValueTraits<std::vector<int>>::To(w.NpcLoads)},
                    {"NpcDelay", ValueTraits<std::vector<float>>::To(w.NpcDelay)},
                    {"NpcTypes", ValueTraits<std::vector<Ref<GameObject>>>::To(w.NpcTypes)}};
}

// Returns an error text, empty on success. Keys left out give empty lists, which
// ConfigurationProblems later reports for counts and delays.
std::string ValueTraits<game::MultiDimensionalInt>::From(const Value& v, game::MultiDimensionalInt& out,
                                                         const ResolveContext& ctx) {
  if (!v.isMap()) return ExpectedError("a map (NpcCounts, NpcLoads, NpcDelay, NpcTypes)", v);
  // Filled on the side so that a failure partway leaves the caller's wave unchanged.
  game::MultiDimensionalInt tmp;
  for (const auto& [key, value] : v.asMap()) {
    std::string err;
    if (key == "NpcCounts") err = ValueTraits<std::vector<int>>::From(value, tmp.NpcCounts, ctx);
    else if (key == "NpcLoads") err = ValueTraits<std::vector<int>>::From(value, tmp.NpcLoads, ctx);
    else if (key == "NpcDelay") err = ValueTraits<std::vector<float>>::From(value, tmp.NpcDelay, ctx);
    else if (key == "NpcTypes") err = ValueTraits<std::vector<Ref<GameObject>>>::From(value, tmp.NpcTypes, ctx);
    else err = "unknown field \"" + key + "\"";
    // The key leads the message, so a fault inside a list can be traced to its field.
    if (!err.empty()) return key + ": " + err;
  }
  out = std::move(tmp);
  return {};
}

}  // namespace engine
