// Lifecycle order: load, instantiate, activate, deactivate, destroy, Start before the
// first Update, components enabled mid-frame.
#include <gtest/gtest.h>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Json.h"
#include "tests/engine/core/Probe.h"

namespace engine::test {
namespace {

using Strings = std::vector<std::string>;

// Shares one game per test and reads the event list that probes append to as "label.Hook", so
// tests can compare the exact order of hooks.
class Lifecycle : public ::testing::Test {
 protected:
  // The event list outlives a single test, so entries left by an earlier one are removed here.
  void SetUp() override { Events().clear(); }
  // Returns the events and empties the list in one go. Each call therefore shows only what
  // happened since the previous one, and tests also use it to discard set-up noise.
  Strings Take() { return std::exchange(Events(), {}); }
  Probe* AddProbe(GameObject* go, const std::string& label) {
    game.BeginActivationBatch();  // set the label before Awake sees it
    // On an active object this would normally run Awake before returning. The open batch holds it
    // back until EndActivationBatch, so the events carry the label. On an inactive object, Awake
    // waits for activation instead.
    auto* p = go->AddComponent<Probe>();
    p->label = label;
    game.EndActivationBatch();
    return p;
  }
  // Replaces the scene and fills it from JSON text. A failed ASSERT leaves only this helper, so a
  // test continues after a bad load and fails on its own checks.
  void LoadInline(const char* json) {
    Scene& s = game.ResetScene("Inline");
    auto v = ParseJson(json);
    ASSERT_TRUE(v);
    ASSERT_TRUE(game.content().LoadSceneValue(s, *v, "inline"));
    // A load can succeed and still have collected errors, so the list must be empty as well.
    ASSERT_EQ(game.content().TakeErrors(), Strings{});
  }
  Game game;
};

TEST_F(Lifecycle, SceneLoadWakesEverythingBeforeReturningAndStartsNextFrame) {
  LoadInline(R"([
    {"name": "A", "components": [{"type": "Probe", "label": "a"}],
     "children": [{"name": "B", "components": [{"type": "Probe", "label": "b"}]}]},
    {"name": "C", "active": false, "components": [{"type": "Probe", "label": "c"}]},
    {"name": "D", "components": [{"type": "Probe", "label": "d", "enabled": false}]}
  ])");
  // Each component gets Awake and OnEnable together, parent before child. C is inactive and gets
  // neither; D's component is disabled, so it gets Awake but no OnEnable.
  EXPECT_EQ(Take(), (Strings{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "d.Awake"}));
  game.Frame(0.02f);
  // Each phase finishes for all components before the next begins, and Start comes before the
  // first fixed step. Neither c nor d takes part.
  EXPECT_EQ(Take(), (Strings{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                             "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(Lifecycle, FieldsAndReferencesAreSetBeforeAwake) {
  std::string seen;
  // Holder refers to objects listed after it, so references can be resolved only once the whole
  // hierarchy exists.
  LoadInline(R"([
    {"name": "Holder", "components": [{"type": "Probe", "label": "h", "target": {"ref": "Far/Child"},
                                       "other": {"ref": "Far"}, "numbers": [1, 2, 3]}]},
    {"name": "Far", "children": [{"name": "Child"}]}
  ])");
  auto* p = game.Find("Holder")->GetComponent<Probe>();
  ASSERT_TRUE(p->target);
  EXPECT_EQ(p->target->gameObject()->path(), "Far/Child");
  EXPECT_EQ(p->other->name(), "Far");
  EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
  // The label comes from the JSON, so seeing "h.Awake" shows that fields were filled in before
  // Awake ran.
  EXPECT_EQ(Take(), (Strings{"h.Awake", "h.OnEnable"}));
}

TEST_F(Lifecycle, InstantiateWakesInsideTheCall) {
  GameObject* tmpl = game.CreateObject("Tmpl");
  auto* p = AddProbe(tmpl, "t");
  p->hits = 7;
  GameObject* child = game.CreateObject("Kid", tmpl->transform());
  // Points into the template's own hierarchy, to test that the copy's reference is redirected.
  p->target = child->transform();
  Take();
  GameObject* copy = game.Instantiate(*tmpl, Vector3(1, 2, 3), Quaternion(1, 0, 0, 0));
  // No frame has run yet, so the copy woke during Instantiate. The events say "t" because the
  // label was copied first.
  EXPECT_EQ(Take(), (Strings{"t.Awake", "t.OnEnable"}));
  EXPECT_EQ(copy->name(), "Tmpl");
  auto* cp = copy->GetComponent<Probe>();
  EXPECT_EQ(cp->hits, 7);
  // A reference into the original's hierarchy points into the copy.
  ASSERT_TRUE(cp->target);
  EXPECT_EQ(cp->target->gameObject(), copy->transform()->Find("Kid")->gameObject());
  // Guards against the copy sharing the template's child.
  EXPECT_NE(cp->target.get(), p->target.get());
  EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));
  game.Frame(0.02f);
  Strings ev = Take();
  // Unlike Awake, Start waits for the frame.
  EXPECT_EQ(ev.front(), "t.Start");
}

TEST_F(Lifecycle, ActivationFiresHooksOnlyOnARealChange) {
  GameObject* parent = game.CreateObject("P");
  GameObject* child = game.CreateObject("C", parent->transform());
  AddProbe(parent, "p");
  AddProbe(child, "c");
  Take();
  struct Case {
    const char* what;
    std::function<void()> act;
    Strings expected;
  };
  // The rows run in order on the same two objects, each starting from the state the previous one
  // left, so they cannot be reordered. Hooks follow the effective state: switching the child off
  // under an inactive parent is silent, and when the parent returns only p is enabled.
  std::vector<Case> cases = {
      {"activate an active object", [&] { parent->SetActive(true); }, {}},
      {"deactivate the parent", [&] { parent->SetActive(false); }, {"p.OnDisable", "c.OnDisable"}},
      {"child toggled under an inactive parent", [&] { child->SetActive(false); }, {}},
      {"parent back, child still off", [&] { parent->SetActive(true); }, {"p.OnEnable"}},
      {"child back", [&] { child->SetActive(true); }, {"c.OnEnable"}},
      {"off and on in one frame fires both",
       [&] {
         child->SetActive(false);
         child->SetActive(true);
       },
       {"c.OnDisable", "c.OnEnable"}},
      {"disable a component", [&] { child->GetComponent<Probe>()->SetEnabled(false); }, {"c.OnDisable"}},
      {"deactivate with the component already disabled", [&] { child->SetActive(false); }, {}},
      {"reactivate keeps the component disabled", [&] { child->SetActive(true); }, {}},
  };
  for (auto& c : cases) {
    c.act();
    // Taken after every step, so an extra hook is blamed on the row that caused it.
    EXPECT_EQ(Take(), c.expected) << c.what;
  }
}

TEST_F(Lifecycle, InactiveObjectWakesOnFirstActivation) {
  GameObject* go = game.CreateObject("Late");
  go->SetActive(false);
  // The object is inactive, so closing the batch in AddProbe does not wake the probe.
  AddProbe(go, "l");
  EXPECT_EQ(Take(), Strings{});
  game.Frame(0.02f);
  EXPECT_EQ(Take(), Strings{});
  go->SetActive(true);
  // Fires inside SetActive, without waiting for a frame.
  EXPECT_EQ(Take(), (Strings{"l.Awake", "l.OnEnable"}));
  game.Frame(0.02f);
  EXPECT_EQ(Take().front(), "l.Start");
}

TEST_F(Lifecycle, ComponentEnabledDuringUpdateStartsNextFrame) {
  GameObject* go = game.CreateObject("Go");
  auto* a = AddProbe(go, "a");
  auto* b = AddProbe(go, "b");
  // Disabled before any frame has run, so b has been awake but has not had its Start.
  b->SetEnabled(false);
  game.Frame(0.02f);
  Take();
  a->onUpdate = [&](Probe&) {
    b->SetEnabled(true);
    a->onUpdate = nullptr;
  };
  game.Frame(0.02f);
  Strings first = Take();
  // b gets OnEnable at once but no Update or LateUpdate in this frame, because a component must
  // have its Start first.
  EXPECT_EQ(first, (Strings{"a.FixedUpdate", "a.Update", "b.OnEnable", "a.LateUpdate"}));
  game.Frame(0.02f);
  Strings second = Take();
  ASSERT_FALSE(second.empty());
  // The pending Start comes before a's hooks of this frame, and b then updates normally.
  EXPECT_EQ(second.front(), "b.Start");
  EXPECT_NE(std::find(second.begin(), second.end(), "b.Update"), second.end());
}

TEST_F(Lifecycle, DisabledBeforeItsStartGetsStartWhenEnabledLater) {
  GameObject* go = game.CreateObject("Go");
  auto* p = AddProbe(go, "p");
  p->SetEnabled(false);
  game.Frame(0.02f);
  // The frame ran while p was disabled, so no Start appears; it is postponed, not lost.
  EXPECT_EQ(Take(), (Strings{"p.Awake", "p.OnEnable", "p.OnDisable"}));
  p->SetEnabled(true);
  game.Frame(0.02f);
  Strings ev = Take();
  // OnEnable fires inside SetEnabled, then the frame delivers the postponed Start.
  EXPECT_EQ(ev[0], "p.OnEnable");
  EXPECT_EQ(ev[1], "p.Start");
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
  GameObject* parent = game.CreateObject("P");
  GameObject* child = game.CreateObject("C", parent->transform());
  auto* pp = AddProbe(parent, "p");
  AddProbe(child, "c");
  game.Frame(0.02f);
  Take();
  // A Ref tests false once its target is destroyed, so these can be checked after the raw pointers
  // are no longer valid.
  Ref<GameObject> refParent(parent), refChild(child);
  Ref<Probe> refProbe(pp);
  // Destroys the object from within its own Update, where immediate deletion would pull it from
  // under the running call.
  pp->onUpdate = [&](Probe& self) {
    self.game().Destroy(self.gameObject());
    EXPECT_TRUE(refParent) << "still there until the end of the frame";
  };
  game.Frame(0.02f);
  Strings ev = Take();
  // Both still updated in the destroying frame; OnDisable of all before OnDestroy of all.
  Strings tail(ev.end() - 4, ev.end());
  // Parent before child within each pass. Running both passes separately means that every
  // OnDisable can still reach the other objects.
  EXPECT_EQ(tail, (Strings{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
  EXPECT_FALSE(refParent);
  EXPECT_FALSE(refChild);
  EXPECT_FALSE(refProbe);
  EXPECT_EQ(game.Find("P"), nullptr);
  game.Frame(0.02f);
  // A later frame must not call hooks of destroyed objects again.
  EXPECT_EQ(Take(), Strings{});
}

TEST_F(Lifecycle, DelayedDestroyWaitsForGameTime) {
  GameObject* go = game.CreateObject("Timed");
  Ref<GameObject> ref(go);
  game.Destroy(go, 0.1f);
  // Four frames make 0.08 s, short of the 0.1 s delay, and two more make 0.12 s. The fifth, at
  // about 0.1 s, is not checked, as rounding could tip it either way.
  for (int i = 0; i < 4; ++i) game.Frame(0.02f);
  EXPECT_TRUE(ref);
  for (int i = 0; i < 2; ++i) game.Frame(0.02f);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObject) {
  GameObject* go = game.CreateObject("Go");
  auto* p = AddProbe(go, "p");
  Ref<Probe> ref(p);
  // Takes the component, not its object, so only the component goes at the end of the frame.
  game.Destroy(p);
  game.Frame(0.02f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(game.Find("Go"), go);
  game.Destroy(go->transform());  // refused: the object keeps its transform
  game.Frame(0.02f);
  EXPECT_NE(go->transform(), nullptr);
}

TEST_F(Lifecycle, ObjectsCreatedDuringAwakeAreWokenToo) {
  GameObject* go = game.CreateObject("Spawner");
  game.BeginActivationBatch();
  auto* p = go->AddComponent<Probe>();
  p->label = "s";
  p->onAwake = [](Probe& self) {
    GameObject* kid = self.game().CreateObject("Spawned");
    kid->AddComponent<Probe>()->label = "k";  // active object: wakes at once
  };
  game.EndActivationBatch();
  // The spawned probe wakes in the middle of the spawner's activation, between its Awake and
  // OnEnable. It is recorded as "p" because the label "k" is assigned only after AddComponent has
  // already woken it.
  EXPECT_EQ(Take(), (Strings{"s.Awake", "p.Awake", "p.OnEnable", "s.OnEnable"}));
}

TEST_F(Lifecycle, DontDestroyOnLoadSurvivesASceneChange) {
  GameObject* keep = game.CreateObject("Keeper");
  GameObject* lose = game.CreateObject("Temp");
  AddProbe(keep, "k");
  AddProbe(lose, "t");
  game.DontDestroyOnLoad(keep);
  Take();
  Ref<GameObject> rk(keep), rl(lose);
  game.ResetScene("Next");
  // The old scene is torn down inside ResetScene, without a frame. The kept object gets no hooks
  // at all, so it is not disabled and enabled again on the way.
  EXPECT_EQ(Take(), (Strings{"t.OnDisable", "t.OnDestroy"}));
  EXPECT_TRUE(rk);
  EXPECT_FALSE(rl);
  EXPECT_EQ(game.Find("Keeper"), keep);
  EXPECT_EQ(game.activeScene().name(), "Next");
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {
TEST_F(Lifecycle, InstantiateKeepsInactiveChildrenAsleep) {
  GameObject* tmpl = game.CreateObject("Tmpl");
  GameObject* off = game.CreateObject("Off", tmpl->transform());
  // Added while the object is still active, so the original has already had its Awake before it is
  // switched off.
  AddProbe(off, "o");
  off->SetActive(false);
  Take();
  GameObject* copy = game.Instantiate(*tmpl);
  GameObject* copiedOff = copy->transform()->Find("Off")->gameObject();
  EXPECT_FALSE(copiedOff->activeSelf());
  EXPECT_FALSE(copiedOff->activeInHierarchy());
  EXPECT_EQ(Take(), Strings{});
  copiedOff->SetActive(true);
  // The copy gets its own Awake on first activation, although the original had one: being awake is
  // not copied along with the fields.
  EXPECT_EQ(Take(), (Strings{"o.Awake", "o.OnEnable"}));
}
}  // namespace
}  // namespace engine::test
