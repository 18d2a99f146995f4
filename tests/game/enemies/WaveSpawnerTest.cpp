// Spawners and the survival wave: pacing, counts, kill credit, list hygiene, and the
// wave controller's configuration, release, fade and end sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/GuiText.h"
#include "game/enemies/NPCRegistry.h"
#include "game/enemies/NPCSpawner.h"
#include "game/enemies/WarmupDisplay.h"
#include "game/enemies/WaveManager.h"
#include "game/enemies/WaveText.h"
#include "game/progress/ProgressKeys.h"
#include "tests/game/enemies/BehaviourRig.h"

namespace game::behaviour_test {
namespace {

// Tests build the scene from parts that depend on order. Templates sit under an inactive holder
// and only their copies run. Spawners and the wave controller are assembled while inactive and
// switched on last, so their enable steps see complete fields.
class WaveRig : public BehaviourRig {
 public:
  engine::GameObject* templates = nullptr;  // inactive holder: templates never run
  NPCRegistry* registry = nullptr;

  // Progress keys live in Prefs rather than in a scene object, so they are cleared first;
  // otherwise a value such as EndLevel written by one test could be read by the next.
  WaveRig() {
    engine::Prefs::DeleteAll();
    templates = game.CreateObject("Templates");
    templates->SetActive(false);
    registry = game.CreateObject("NPC Manager")->AddComponent<NPCRegistry>();
  }

  // An enemy template as content ships it: `spawned` false, so its enable step starts it.
  engine::GameObject* ZombieTemplate(const std::string& name, float spawnChance = 1) {
    // Creating the object directly under the inactive holder keeps the components added below from
    // starting on the template itself.
    engine::GameObject* go = game.CreateObject(name, templates->transform());
    go->SetLayer(13);
    go->AddComponent<engine::CapsuleCollider>();
    go->AddComponent<engine::NavMeshAgent>();
    AI* ai = go->AddComponent<AI>();
    // With 1 the copy stays in the level. SelfDestroyingTemplatesNeverStallTheSpawner passes 0 to
    // get a copy that removes itself.
    ai->randomSpawnChance = spawnChance;
    go->AddComponent<NPCAttack>();
    auto* damage = go->AddComponent<CharacterDamage>();
    damage->initialHitPoints = damage->hitPoints = 100;
    return go;
  }

  // Returns a spawner that is already active. Fields a test sets afterwards still count from the
  // first frame, because no frame runs in between.
  NPCSpawner* Spawner(const std::string& name, Vector3 at, std::vector<engine::GameObject*> tmpls) {
    engine::GameObject* go = game.CreateObject(name);
    go->SetActive(false);
    go->transform()->SetPosition(at);
    auto* s = go->AddComponent<NPCSpawner>();
    for (engine::GameObject* t : tmpls) s->NPCTemplates.emplace_back(t);
    go->SetActive(true);
    return s;
  }

  // A kill display template: the text and its drop-shadow copy.
  engine::GameObject* KillDisplay() {
    engine::GameObject* t = game.CreateObject("WaveGui", templates->transform());
    // Both children need the same pair of components, since tests read them through the controller
    // as WaveText and WaveText2 and expect equal content.
    for (const char* n : {"Text", "Shadow"}) {
      engine::GameObject* c = game.CreateObject(n, t->transform());
      c->AddComponent<engine::GuiText>();
      c->AddComponent<WaveText>();
    }
    return t;
  }
  engine::GameObject* WarmupGui() {
    engine::GameObject* t = game.CreateObject("WarmupGui", templates->transform());
    for (const char* n : {"Text", "Shadow"}) {
      engine::GameObject* c = game.CreateObject(n, t->transform());
      c->AddComponent<engine::GuiText>();
      c->AddComponent<WarmupDisplay>();
    }
    return t;
  }

  // Each entry of `waves` holds four lists. The first gives the enemy count and the third the
  // spawn delay in seconds, both indexed by the spawner's place in `spawners`; the tests here
  // leave the second and fourth empty. {{12}, {}, {4}, {}} means twelve enemies from the first
  // spawner, four seconds apart.
  WaveManager* Wave(std::vector<NPCSpawner*> spawners, std::vector<MultiDimensionalInt> waves, float warmup,
                    const std::function<void(WaveManager&)>& settings = {}) {
    engine::GameObject* go = game.CreateObject("Wave");
    go->SetActive(false);
    auto* w = go->AddComponent<WaveManager>();
    w->warmupTime = warmup;
    w->waves = std::move(waves);
    for (NPCSpawner* s : spawners) {
      w->NpcSpawners.emplace_back(s);
      // The link must go both ways: the controller configures and releases its spawners through
      // the list, and a spawner reaches the controller's kill count through this pointer.
      s->WaveManager = w;
    }
    w->waveGuiObj = KillDisplay();
    w->warmupGuiObj = WarmupGui();
    // Overrides run while the object is still inactive, so a changed waveNumber or clip is in
    // place before the controller is enabled.
    if (settings) settings(*w);
    go->SetActive(true);
    return w;
  }

  static int Living(NPCSpawner& s) { return s.LivingCount(); }
  static void Kill(AI& ai) { ai.GetComponent<CharacterDamage>()->Die(); }
};

// ---------------------------------------------------------------- pacing and counts

TEST_F(WaveRig, WaveSpawnerPacesHoldsAtItsCapAndStopsAtItsCount) {
  NPCSpawner* s = Spawner("Gate", {0, 0, 0}, {ZombieTemplate("Z1")});
  s->maxActiveNpcs = 10;
  WaveManager* w = Wave({s}, {{{12}, {}, {4}, {}}}, 2);
  // One frame is enough for the controller to pause the spawner and replace its own settings with
  // the wave's: twelve enemies, not unlimited.
  game.Frame(kDt);
  EXPECT_TRUE(s->pauseSpawning);
  EXPECT_EQ(s->NpcsToSpawn, 12);
  EXPECT_FALSE(s->unlimitedSpawning);
  EXPECT_EQ(w->NpcsToSpawn, 12);

  // Nothing before the countdown ends, the first at once after.
  Run(1.9f);
  EXPECT_EQ(s->spawnedNpcAmt, 0);
  ASSERT_TRUE(RunUntil(0.3f, [&] { return s->spawnedNpcAmt == 1; }));
  const float first = Now();
  ASSERT_TRUE(RunUntil(4.5f, [&] { return s->spawnedNpcAmt == 2; }));
  // The gap is the wave's delay entry of 4 s. The first spawn does not wait for it, which is why
  // the first limit is 0.3 s and this one 4.5 s.
  EXPECT_NEAR(Now() - first, 4.0f, 0.1f);

  // Holds at ten alive.
  ASSERT_TRUE(RunUntil(40, [&] { return s->spawnedNpcAmt == 10; }));
  // Ten seconds would fit two more spawns at this pace, so an unchanged count shows that the cap
  // holds them back and not the delay.
  Run(10);
  EXPECT_EQ(s->spawnedNpcAmt, 10);
  EXPECT_EQ(Living(*s), 10);

  // Kills make room; the twelfth is the last.
  Kill(*s->Npcs[0]);
  Kill(*s->Npcs[0]);
  Kill(*s->Npcs[0]);
  EXPECT_EQ(w->killedNpcs, 3);
  Run(20);
  EXPECT_EQ(s->spawnedNpcAmt, 12);
  // Three places are free but only two of the twelve enemies are left to come: 10 - 3 + 2 = 9.
  EXPECT_EQ(Living(*s), 9);
}

TEST_F(WaveRig, UnlimitedSpawnerPausesForGoodOnceItsCountIsAlive) {
  NPCSpawner* s = Spawner("Gate", {0, 0, 0}, {ZombieTemplate("Z1")});
  // At 0.1 s per spawn, each two-second run has room for many more than three enemies, so it is
  // the count that stops the spawner, and the kill does not start it again.
  s->spawnDelay = 0.1f;
  s->NpcsToSpawn = 3;
  Run(2);
  EXPECT_EQ(Living(*s), 3);
  EXPECT_TRUE(s->pauseSpawning);
  Kill(*s->Npcs[0]);
  Run(2);
  EXPECT_EQ(s->spawnedNpcAmt, 3);
  EXPECT_TRUE(s->pauseSpawning);
}

TEST_F(WaveRig, SpawnHandsTheEnemyItsRouteAndTheRobotSpawnerUsesItsSecondPoint) {
  WaypointGroup* route = Route({{5, 0, 5}, {10, 0, 5}});
  NPCSpawner* s = Spawner("Yard", {0, 0, 0}, {ZombieTemplate("Z1")});
  // Paused, so the only enemies are those made by the direct Spawn calls below, and spawnedNpcAmt
  // must be exactly 40 at the end.
  s->pauseSpawning = true;
  s->huntPlayer = true;
  s->waypointGroup = route;
  s->firstWaypoint = 2;
  s->robot = true;
  s->robot2 = game.CreateObject("Second")->transform();
  s->robot2->SetPosition({8, 0, 8});
  int atSecond = 0;
  for (int i = 0; i < 40; ++i) {
    engine::GameObject* e = s->Spawn(s->NPCTemplates[0].get());
    ASSERT_NE(e, nullptr);
    AI* ai = e->GetComponent<AI>();
    EXPECT_TRUE(ai->spawned && ai->huntPlayer);
    EXPECT_FALSE(ai->walkOnPatrol || ai->standWatch);
    EXPECT_EQ(ai->waypointGroup.get(), route);
    EXPECT_EQ(ai->firstWaypoint, 2);
    EXPECT_EQ(ai->NPCSpawnerComponent.get(), s);
    // The second point is picked for some spawns only. With an even choice about 20 of 40 would
    // land there, give or take 3, so the bounds of 6 to 34 fail only if one point is hardly used.
    if (engine::Distance(e->transform()->position(), {8, 0, 8}) < 0.01f) ++atSecond;
  }
  EXPECT_EQ(s->spawnedNpcAmt, 40);
  EXPECT_GT(atSecond, 5);
  EXPECT_LT(atSecond, 35);
}

// Fewer than five templates, or empty entries, are never read past what is there.
TEST_F(WaveRig, TemplatesAreDrawnOnlyFromEntriesThatExist) {
  struct Case {
    const char* name;
    int entries;     // size of the list
    int usableAt;    // index of the one real template, -1 for none
    int spawned;     // after a few seconds
  };
  // Only the first five places can be drawn: the template at index 3 is found behind three empty
  // entries, while the one at index 5 is never reached. Three seconds at a 0.5 s delay leave time
  // for all three enemies.
  const Case cases[] = {{"one entry", 1, 0, 3}, {"real one behind empties", 4, 3, 3}, {"all empty", 3, -1, 0},
                        {"empty list", 0, -1, 0}, {"sixth entry is never drawn", 6, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NPCSpawner* s = Spawner(c.name, {0, 0, 0}, {});
    // Resizing fills the list with empty references, and at most one of them is then replaced by a
    // real template.
    s->NPCTemplates.resize(static_cast<std::size_t>(c.entries));
    if (c.usableAt >= 0) s->NPCTemplates[static_cast<std::size_t>(c.usableAt)] = ZombieTemplate("Z");
    s->spawnDelay = 0.5f;
    s->NpcsToSpawn = 3;
    s->unlimitedSpawning = false;
    Run(3);
    EXPECT_EQ(s->spawnedNpcAmt, c.spawned);
    // Switches this case's spawner off so that it does not run on during the next one.
    s->gameObject()->SetActive(false);
  }
}

// The template lacks `spawned`: its copy starts itself when enabled, then the spawner
// starts it again; it must end up with one footstep loop and no stand watch.
TEST_F(WaveRig, SpawnedTemplateRunsOneSetOfSequences) {
  WaypointGroup* route = Route({{0, 0, 8}, {6, 0, 8}});
  engine::GameObject* tmpl = ZombieTemplate("Guard");
  AI* t = tmpl->GetComponent<AI>();
  // The template asks for a stand watch, but the spawner has a route. The route must win, so the
  // copy patrols and StandWatch is not left running from its own start.
  t->standWatch = true;
  t->footSteps = {Clip("step", 5)};
  t->walkStepTime = 1;
  t->walkSpeed = 2;
  NPCSpawner* s = Spawner("Gate", {0, 0, 0}, {});
  s->pauseSpawning = true;
  s->waypointGroup = route;
  AI* ai = s->Spawn(tmpl)->GetComponent<AI>();
  EXPECT_TRUE(ai->IsRoutineRunning("Patrol"));
  EXPECT_FALSE(ai->IsRoutineRunning("StandWatch"));
  // With a step each second, one loop plays two or three steps in 2.5 s and two loops would play
  // at least four. The clip is longer than the run, so the steps still sound together when they
  // are counted.
  Run(2.5f);
  ASSERT_GT(ai->stepInterval, 0) << "not walking";
  const int voices = Voices();
  EXPECT_GE(voices, 2);
  EXPECT_LE(voices, 3) << "two footstep loops";
}

// ---------------------------------------------------------------- list hygiene

TEST_F(WaveRig, KillsCreditTheWaveOnlyForSpawnedEnemies) {
  NPCSpawner* s = Spawner("Gate", {0, 0, 0}, {ZombieTemplate("Z1")});
  WaveManager* w = Wave({s}, {{{2}, {}, {0.1f}, {}}}, 0.1f);
  // Placed in the level directly and not made by a spawner. It is listed in the registry like the
  // others, which is why the size below is two spawned enemies plus one.
  AI* stranger = Enemy("Stranger", {10, 0, 10}, [](AI& ai) { ai.spawned = false; });
  ASSERT_TRUE(RunUntil(3, [&] { return s->spawnedNpcAmt == 2; }));
  Run(0.2f);
  EXPECT_EQ(registry->Npcs.size(), 3u);
  Kill(*stranger);
  EXPECT_EQ(w->killedNpcs, 0);
  EXPECT_EQ(registry->Npcs.size(), 2u);
  // The pointer is taken before the kill, because the kill removes the entry from Npcs and the
  // second report still needs it.
  AI* first = s->Npcs[0].get();
  Kill(*first);
  s->UnregisterSpawnedNPC(first);  // a second report of the same death
  EXPECT_EQ(w->killedNpcs, 1);
  Run(0.1f);
  EXPECT_EQ(w->WaveText->waveGui2, 1);
  EXPECT_EQ(w->WaveText2->waveGui2, 1);
}

TEST_F(WaveRig, EnemyLeavingWithoutDyingLeavesBothListsWithoutCredit) {
  NPCSpawner* s = Spawner("Gate", {0, 0, 0}, {ZombieTemplate("Z1")});
  WaveManager* w = Wave({s}, {{{4}, {}, {0.1f}, {}}}, 0.1f);
  ASSERT_TRUE(RunUntil(3, [&] { return s->spawnedNpcAmt == 2; }));
  Run(kDt * 2);
  // After Destroy this pointer may dangle, so it is only compared with list entries and never
  // dereferenced.
  AI* gone = s->Npcs[0].get();
  // Read immediately before the removal, because the wave still has two of its four enemies to
  // spawn and the list would grow again.
  const std::size_t listed = registry->Npcs.size();
  game.Destroy(gone->gameObject());
  game.Frame(kDt);
  EXPECT_EQ(registry->Npcs.size(), listed - 1);
  for (const auto& r : s->Npcs) EXPECT_NE(r.get(), gone);
  EXPECT_EQ(w->killedNpcs, 0);
}

// A template that removes itself on its first frame must not hold a place at the cap.
TEST_F(WaveRig, SelfDestroyingTemplatesNeverStallTheSpawner) {
  NPCSpawner* s = Spawner("Gate", {0, 0, 0}, {ZombieTemplate("Ghost", 0)});
  s->maxActiveNpcs = 2;
  s->spawnDelay = 0.2f;
  Run(3);
  // More than five spawns under a cap of two is possible only if each vanished copy gives its
  // place back; otherwise the spawner would stop at two.
  EXPECT_GT(s->spawnedNpcAmt, 5);
  EXPECT_EQ(Living(*s), 0);
  EXPECT_TRUE(registry->Npcs.empty());
}

// ---------------------------------------------------------------- wave controller

TEST_F(WaveRig, WaveReleasesAtTheEndOfTheCountdownWithOrWithoutAStartClip) {
  for (bool clip : {false, true}) {
    SCOPED_TRACE(clip ? "with clip" : "without clip");
    NPCSpawner* s = Spawner("Gate", {0, 0, 0}, {ZombieTemplate("Z1")});
    WaveManager* w = Wave({s}, {{{1}, {}, {1}, {}}}, 1, [&](WaveManager& m) {
      if (clip) m.waveStartFx = Clip("start", 0.5f);
    });
    Run(0.9f);
    EXPECT_TRUE(s->pauseSpawning);
    ASSERT_TRUE(RunUntil(0.3f, [&] { return !s->pauseSpawning; }));
    // Set in both passes: the flag marks that the start step has run, not that a sound was played,
    // so the release does not depend on a clip.
    EXPECT_TRUE(w->fxPlayed);
    EXPECT_TRUE(w->WarmupText->waveBegins && w->WarmupText2->waveBegins);
    if (clip) {
      EXPECT_GT(Voices(), 0);
    }
    w->gameObject()->SetActive(false);
    s->gameObject()->SetActive(false);
  }
}

// A wave number or an entry list that does not fit the spawners is a content error: the
// spawners concerned stay paused and nothing reads past the lists.
TEST_F(WaveRig, WaveConfigurationErrorsKeepSpawnersPaused) {
  struct Case {
    const char* name;
    int waveNumber;
    std::vector<MultiDimensionalInt> waves;
    bool firstReleased, secondReleased;
  };
  // waveNumber counts from 1, so with a single wave both 0 and 2 select nothing. Where one list is
  // short or holds a negative count, only the spawner at that index stays paused: counts {3} serve
  // spawner a and leave b without an entry.
  const std::vector<Case> cases = {
      {"no waves", 1, {}, false, false},
      {"wave number past the list", 2, {{{3, 3}, {}, {1, 1}, {}}}, false, false},
      {"wave number zero", 0, {{{3, 3}, {}, {1, 1}, {}}}, false, false},
      {"counts short", 1, {{{3}, {}, {1, 1}, {}}}, true, false},
      {"delays short", 1, {{{3, 3}, {}, {1}, {}}}, true, false},
      {"negative count", 1, {{{3, -1}, {}, {1, 1}, {}}}, true, false},
      {"fits", 1, {{{3, 3}, {}, {1, 1}, {}}}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NPCSpawner* a = Spawner("A", {0, 0, 0}, {ZombieTemplate("Z1")});
    NPCSpawner* b = Spawner("B", {5, 0, 0}, {ZombieTemplate("Z2")});
    WaveManager* w = Wave({a, b}, c.waves, 0.2f, [&](WaveManager& m) { m.waveNumber = c.waveNumber; });
    // Problems are reported as soon as the controller is enabled, before any frame, and the list
    // is empty only when both spawners are fit to run.
    EXPECT_EQ(w->ConfigurationProblems().empty(), c.firstReleased && c.secondReleased);
    Run(1);
    EXPECT_EQ(!a->pauseSpawning, c.firstReleased);
    EXPECT_EQ(!b->pauseSpawning, c.secondReleased);
    EXPECT_EQ(a->spawnedNpcAmt > 0, c.firstReleased);
    EXPECT_EQ(b->spawnedNpcAmt > 0, c.secondReleased);
    for (engine::GameObject* o : {w->gameObject(), a->gameObject(), b->gameObject()}) o->SetActive(false);
  }
}

TEST_F(WaveRig, WarmupFadesAboutOneSecondPastItsEnd) {
  NPCSpawner* s = Spawner("Gate", {0, 0, 0}, {ZombieTemplate("Z1")});
  // Leftovers from an earlier level; the controller must reset both to 0 when it starts.
  engine::Prefs::SetInt("GoldLevel", 40);
  engine::Prefs::SetInt("EndLevel", 1);
  WaveManager* w = Wave({s}, {{{1}, {}, {1}, {}}}, 30);
  game.Frame(kDt);
  EXPECT_EQ(Get(keys::GoldLevel), 0);
  EXPECT_EQ(Get(keys::EndLevel), 0);
  ASSERT_TRUE(RunUntil(31, [&] { return !s->pauseSpawning; }));
  EXPECT_NEAR(Now(), 30.0f, 0.1f);
  ASSERT_TRUE(RunUntil(5, [&] { return !w->WarmupGUIText1->enabled(); }));
  // The text stays 2.75 s after the countdown and then takes about 1 s to fade, so it is switched
  // off near 33.75 s.
  EXPECT_NEAR(Now(), 30 + 2.75f + 1.0f, 0.1f);
  EXPECT_FALSE(w->WarmupGUIText2->enabled());
  EXPECT_LT(w->WarmupText->verticalOffsetAmt, w->WarmupText->verticalOffset);
  EXPECT_TRUE(w->WarmupGUIText1->text.empty());
}

TEST_F(WaveRig, KillTextReadsZombiesOrRobots) {
  for (bool robot : {false, true}) {
    SCOPED_TRACE(robot ? "robots" : "zombies");
    NPCSpawner* s = Spawner("Gate", {0, 0, 0}, {ZombieTemplate("Z1")});
    // The 30 s countdown outlasts the test, so no enemy appears and the only kills are those
    // written to killedNpcs by hand.
    WaveManager* w = Wave({s}, {{{1}, {}, {1}, {}}}, 30, [&](WaveManager& m) { m.robot = robot; });
    game.Frame(kDt);
    w->killedNpcs = 3;
    game.Frame(kDt);
    game.Frame(kDt);
    const std::string want = robot ? "Destroyed Robots: 3" : "Killed Zombies: 3";
    EXPECT_EQ(w->WaveText->GetComponent<engine::GuiText>()->text, want);
    EXPECT_EQ(w->WaveText2->GetComponent<engine::GuiText>()->text, want);
    w->waveGuiObjInstance->SetActive(false);
    w->gameObject()->SetActive(false);
  }
}

TEST_F(WaveRig, FinalWaveEndsTheLevelOnceAndShowsTheWinAfterItsPause) {
  auto* vitals = player->AddComponent<BehaviourPlayer>();
  engine::GameObject* win = game.CreateObject("Win");
  win->SetActive(false);
  engine::Prefs::SetInt("Level", 1);
  engine::Prefs::SetInt("LevelUnlock", 1);
  NPCSpawner* s = Spawner("Gate", {0, 0, 0}, {ZombieTemplate("Z1")});
  WaveManager* w = Wave({s}, {{{1}, {}, {1}, {}}}, 30, [&](WaveManager& m) {
    // The clip is longer than the rest of the test, so a second playback would show up as a second
    // voice.
    m.waveEndFx = Clip("end", 3);
    m.win = win;
    m.FPSPlayerComponent = vitals;
  });
  game.Frame(kDt);
  ASSERT_TRUE(w->Invoke("FinalWave"));
  game.Frame(kDt);
  const float start = Now();
  // The second call must change nothing: LevelUnlock goes from 1 to 2 and not to 3, and a single
  // voice plays.
  ASSERT_TRUE(w->Invoke("FinalWave"));
  EXPECT_EQ(Get(keys::EndLevel), 1);
  EXPECT_EQ(Get(keys::LevelUnlock), 2);
  EXPECT_TRUE(w->fxPlayed2);
  EXPECT_EQ(Voices(), 1);
  EXPECT_TRUE(w->WarmupText->waveComplete);
  ASSERT_TRUE(RunUntil(2, [&] { return win->activeSelf(); }));
  // The pause runs from the first call; `start` is read one frame later, which the tolerance
  // absorbs.
  EXPECT_NEAR(Now() - start, 1.6f, 0.1f);
  EXPECT_TRUE(w->WarmupText->enabled());
}

}  // namespace
}  // namespace game::behaviour_test
