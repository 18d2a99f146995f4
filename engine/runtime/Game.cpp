/*
 * Drives one game: builds it from a config, advances it frame by frame through a fixed order of
 * phases, and tears it down. Enabled components queue in pendingStart_, get Start at the head of a
 * later frame, and then join sorted lists that Dispatch walks for each hook. Creation runs inside
 * activation batches, which hold back Awake and OnEnable until whole trees or scenes are in place.
 * Destruction and mid-frame scene loads are queued and carried out at the end of the frame, when
 * no dispatch list is being walked. The Time and Random facades at the end read whichever game is
 * current on the calling thread.
 */
#include "engine/runtime/Game.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Reflect.h"
#include "engine/routine/RoutineTask.h"

namespace engine {
namespace {
// One per thread, so games on different threads don't see each other; SetCurrent is what changes
// it.
thread_local Game* g_current = nullptr;

struct SystemEntry {
  SystemOrder order;
  Game::SystemFactory factory;
};
// A function-local static is built on first use, so modules may register from their own static
// initialisers whatever order those run in.
std::vector<SystemEntry>& systemFactories() {
  static std::vector<SystemEntry> list;
  return list;
}

}  // namespace

// ---------------------------------------------------------------- construction

Game::Game(GameConfig config) : World(*this), config_(std::move(config)), random_(config_.seed) {
  // Made current before the rest is built, so content and system constructors can already use the
  // facades.
  previousCurrent_ = g_current;
  SetCurrent(this);
  time_.fixedDeltaTime = config_.fixedDeltaTime;
  host_ = config_.host;
  if (host_) host_->Attach(&hostInbox_);
  if (config_.prefs) {
    prefs_ = config_.prefs;
  } else {
    // Without a store in the config, the game owns an in-memory one. prefs_ itself is a plain
    // pointer either way, so a store passed in must outlive the game.
    ownPrefs_ = OpenMemoryPrefs();
    prefs_ = ownPrefs_.get();
  }
  Prefs::Bind(prefs_);
  content_ = std::make_unique<ContentLibrary>(*this, config_.contentRoot);
  // SetCurrent above ran while content_ was still null and bound that, so the library has to be
  // bound again now that it exists.
  Resources::Bind(content_.get());
  // Both scenes exist from here on; the finders and ProcessDestroys dereference them without a
  // check.
  activeScene_ = std::make_unique<Scene>(*this, "Untitled", -1);
  persistentScene_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
  // A copy, so sorting leaves the registry alone. The stable sort keeps registration order among
  // systems of equal order, and a factory may return null to leave its system out of this game.
  auto factories = systemFactories();
  std::stable_sort(factories.begin(), factories.end(), [](auto& a, auto& b) { return a.order < b.order; });
  for (auto& f : factories)
    if (auto s = f.factory(*this)) systems_.push_back(std::move(s));
}

// The order matters: hooks run while scenes unload and may use facades, content or systems, so the
// game is made current first and those go last.
Game::~Game() {
  MakeCurrent();
  for (auto& t : routines_) {
    // The handle is a plain pointer and frees nothing by itself. Frames are destroyed while the
    // components they may refer to are still alive.
    if (t->root) t->root.destroy();
    t->root = {};
  }
  routines_.clear();
  UnloadScene(*activeScene_);
  UnloadScene(*persistentScene_);
  // Both scenes are emptied before either pointer is dropped, because a finder called from a hook
  // looks in both.
  activeScene_.reset();
  persistentScene_.reset();
  content_.reset();
  systems_.clear();
  if (host_) host_->Attach(nullptr);
  // Unbound only if the binding is still this game's; another game's store stays bound.
  if (Prefs::bound() == prefs_) Prefs::Bind(nullptr);
  if (g_current == this) SetCurrent(nullptr);
}

// Ends the process instead of returning null, so the facades need no check. Code that may run
// without a game uses CurrentOrNull.
Game& Game::Current() {
  if (!g_current) {
    Log::Error("no game is running; the engine facades need one");
    std::terminate();
  }
  return *g_current;
}

Game* Game::CurrentOrNull() { return g_current; }

// Frame, the scene loaders and the destructor call this first, which lets several games on one
// thread take turns. Prefs are bound here because SetCurrent leaves them alone.
void Game::MakeCurrent() {
  SetCurrent(this);
  Prefs::Bind(prefs_);
}

void Game::SetCurrent(Game* game) {
  g_current = game;
  World::SetCurrent(game);
  Input::Bind(game ? &game->input_ : nullptr);
  Resources::Bind(game ? game->content_.get() : nullptr);
}

// Read once, in the Game constructor: a system registered later reaches only games built after
// that.
void Game::RegisterSystem(SystemOrder order, SystemFactory factory) {
  systemFactories().push_back({order, std::move(factory)});
}

// __cxa_demangle returns malloc'd memory, hence the free deleter. If it fails, the mangled name is
// logged instead.
void Game::MissingSystem(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  Log::Error(Str("this game has no ", status == 0 && name ? name.get() : type.name(),
                 ": its module is linked without its registration (link it whole)"));
  std::terminate();
}

// ---------------------------------------------------------------- the frame

void Game::Frame(float dt) {
  // The facades must point at this game before any hook runs.
  MakeCurrent();
  // While set, LoadScene only records its request, since unloading here would free components that
  // a dispatch is still walking.
  inFrame_ = true;
  if (!(dt > 0) || !std::isfinite(dt)) dt = 1e-4f;  // the first frame of a scene has a delta above 0
  // Caps a long hitch. With a maximum of 0.1 and a time scale of 0.5, a dt of 0.5 adds 0.5 to
  // realtimeSinceStartup, 0.1 to unscaledTime and 0.05 to game time.
  float udt = std::min(dt, config_.maximumDeltaTime);
  ++time_.frameCount;
  time_.realtimeSinceStartup += dt;
  time_.unscaledDeltaTime = udt;
  time_.unscaledTime += udt;
  time_.deltaTime = udt * time_.timeScale;
  time_.time += time_.deltaTime;
  // Moves a fifth of the way to the new delta each frame: from 0.02, a delta of 0.03 gives 0.016 +
  // 0.006 = 0.022. The first frame seeds it.
  time_.smoothDeltaTime = time_.frameCount == 1 ? time_.deltaTime : time_.smoothDeltaTime * 0.8f + time_.deltaTime * 0.2f;
  time_.dspTime = dspClock_ ? dspClock_() : time_.unscaledTime;

  DeliverHostMessages();                       // 1
  input_.BeginFrame();                         // 2
  // Ahead of the fixed steps and Update, so a component has had Start before either reaches it.
  // One enabled later in the frame waits for the next frame's starts.
  RunStarts();                                 // 3
  RunFixedSteps();                             // 4
  Dispatch(updateList_, &Component::Update);   // 5
  RunRoutines(WaitKind::Frame);                // 6
  for (auto& s : systems_) s->AfterUpdate(time_.deltaTime, time_.unscaledDeltaTime);
  for (auto& s : systems_) s->Animate(time_.deltaTime);      // 7
  for (auto& s : systems_) s->AfterAnimate(time_.deltaTime);
  Dispatch(lateList_, &Component::LateUpdate);               // 8
  for (auto& s : systems_) s->Render();                      // 9
  if (guiPass_ || !config_.headless) Dispatch(guiList_, &Component::OnGUI);
  // Held until the hooks and rendering are done, so a component destroyed in Update can still be
  // reached by others for the rest of the frame.
  ProcessDestroys();                                         // 10
  for (auto& s : systems_) s->FrameEnd();
  // Runs with inFrame_ still true, so a LoadScene made by a hook of the new scene waits for the
  // end of the next frame instead of nesting.
  LoadPending();
  SweepRoutines();
  inFrame_ = false;
}

// Calls one hook on each live component in list order; an exception costs only the component that
// threw. The try sits outside the inner loop, and after a throw the outer loop re-enters at the
// next index. The list must not shrink during the walk, which is why compaction is left to
// destruction and unloading.
void Game::Dispatch(std::vector<Component*>& list, void (Component::*hook)()) {
  const std::size_t n = list.size();
  std::size_t i = 0;
  while (i < n) {
    try {
      for (; i < n; ++i) {
        // Checked at the moment of the call, so a component disabled by an earlier one in the same
        // pass is skipped.
        Component* c = list[i];
        if (c && c->live_) (c->*hook)();
      }
    } catch (const std::exception& e) {
      Log::Error(Str("exception in ", list[i]->type().name, " on \"", list[i]->gameObject()->path(), "\": ", e.what()));
      ++i;
    } catch (...) {
      Log::Error(Str("exception in ", list[i]->type().name, " on \"", list[i]->gameObject()->path(), "\""));
      ++i;
    }
  }
}

void Game::DeliverHostMessages() {
  if (host_) host_->Poll();
  for (HostMessage& m : hostInbox_.TakeAll()) {
    // Find by plain name sees only active objects, so a message to an inactive one is dropped with
    // this warning as well.
    GameObject* go = Find(m.object);
    if (!go) {
      Log::Warning(
          Str("host message ", Log::Escaped(m.method), " for missing object \"", Log::Escaped(m.object), "\" dropped"));
      continue;
    }
    go->SendMessage(m.method, Value(m.payload), true);
  }
}

// Gives queued components their Start, once each, then adds them to the dispatch lists. The queue
// is swapped out first, so components enabled by a Start land in a fresh queue for the next call.
// Refs replace raw pointers because a Start may lead to another component's deletion.
void Game::RunStarts() {
  if (pendingStart_.empty()) return;
  std::vector<Component*> batch;
  batch.swap(pendingStart_);
  std::vector<Ref<Component>> refs(batch.begin(), batch.end());
  std::vector<Component*> started;
  for (auto& r : refs) {
    Component* c = r.get();
    if (!c) continue;
    c->pendingStart_ = false;
    if (!c->live_ || c->started_) continue;  // re-queued when it is enabled again
    // Set before the call, so a Start that throws is not retried; the component still joins the
    // lists and gets its updates.
    c->started_ = true;
    try {
      c->Start();
    } catch (const std::exception& e) {
      Log::Error(Str("exception in ", c->type().name, ".Start: ", e.what()));
    }
    started.push_back(c);
  }
  // A component destroyed during another's Start is still listed until compaction.
  AddToLists(started);
}

// Sorts the newcomers by execution order, then by creation sequence, and merges them into each
// list whose hook their type has. If a list holds (order 0, seq 4) and (100, 2), a new (0, 7)
// lands between them. inplace_merge needs both halves sorted; this holds because the lists grow
// here and compaction keeps their order.
void Game::AddToLists(std::vector<Component*>& started) {
  auto less = [](const Component* a, const Component* b) {
    int oa = a->type().executionOrder, ob = b->type().executionOrder;
    return oa != ob ? oa < ob : a->seq_ < b->seq_;
  };
  std::sort(started.begin(), started.end(), less);
  auto merge = [&](std::vector<Component*>& list, bool TypeInfo::*flag) {
    // Taken before the appends: it marks where the old sorted part ends and the new one begins.
    const auto mid = static_cast<std::ptrdiff_t>(list.size());
    for (Component* c : started)
      if (c->type().*flag) list.push_back(c);
    std::inplace_merge(list.begin(), list.begin() + mid, list.end(), less);
  };
  merge(updateList_, &TypeInfo::hasUpdate);
  merge(fixedList_, &TypeInfo::hasFixedUpdate);
  merge(lateList_, &TypeInfo::hasLateUpdate);
  merge(guiList_, &TypeInfo::hasOnGUI);
  for (Component* c : started) c->inLists_ = true;
}

void Game::RunFixedSteps() {
  // A paused game takes no fixed steps, and the accumulator keeps its remainder for when time
  // resumes.
  if (time_.timeScale <= 0) return;
  // Read once per frame, so a change made inside a fixed step takes effect from the next frame.
  const double step = time_.fixedDeltaTime > 0 ? time_.fixedDeltaTime : 0.02;
  time_.accumulator += static_cast<double>(time_.deltaTime);
  int steps = 0;
  // Spends the accumulated game time in whole steps and carries the rest: 0.05 s at a step of 0.02
  // runs two steps and keeps 0.01. The tolerance stops rounding from delaying a step that is due;
  // it can leave the accumulator a hair below 0, which the last line clears.
  while (time_.accumulator + 1e-7 >= step) {
    if (steps == config_.maxFixedStepsPerFrame) {
      // With a limit of 3, a step of 0.02 and 0.1 s accumulated, three steps run and the remaining
      // 0.04 is dropped.
      time_.accumulator = 0;  // fall behind rather than spiral
      break;
    }
    time_.accumulator -= step;
    ++steps;
    // Makes Time::deltaTime and Time::time answer with the fixed values for hooks, systems and
    // routines in this step.
    time_.inFixedStep = true;
    time_.fixedTime += step;
    Dispatch(fixedList_, &Component::FixedUpdate);
    for (auto& s : systems_) s->FixedStep(static_cast<float>(step));
    // Counted before the routines run, because fixed-step waits are measured against this counter
    // and resume after the step's physics.
    ++time_.fixedStepCount;
    RunRoutines(WaitKind::FixedStep);
    time_.inFixedStep = false;
  }
  if (time_.accumulator < 0) time_.accumulator = 0;
}

// ---------------------------------------------------------------- lifecycle

void Game::UpdateLive(Component& c) {
  GameObject* go = c.gameObject_;
  // Objects in an open batch are skipped here; EndActivationBatch calls again for each of their
  // components.
  if (go->hooksDeferred_ || go->dead_) return;
  // Awake depends on the object being active, not on the component being enabled, so a disabled
  // component still gets it. The flag is set first, so a nested call can't run Awake twice.
  if (go->activeInHierarchy_ && !c.awoken_) {
    c.awoken_ = true;
    try {
      c.Awake();
    } catch (const std::exception& e) {
      Log::Error(Str("exception in ", c.type().name, ".Awake: ", e.what()));
    }
  }
  // Worked out after Awake, which may itself have disabled the component or deactivated the
  // object. Hooks then run only on a change of state.
  bool shouldLive = c.enabled_ && go->activeInHierarchy_;
  if (shouldLive == c.live_) return;
  c.live_ = shouldLive;
  try {
    if (shouldLive) {
      // The flag keeps a component that is switched off and on before its Start from being queued
      // twice.
      if (!c.started_ && !c.pendingStart_) {
        c.pendingStart_ = true;
        pendingStart_.push_back(&c);
      }
      c.OnEnable();
    } else {
      c.OnDisable();
    }
  } catch (const std::exception& e) {
    Log::Error(Str("exception in ", c.type().name, shouldLive ? ".OnEnable: " : ".OnDisable: ", e.what()));
  }
}

// Only the outermost batch does the work; inner ones just lower the depth. Deferral is lifted from
// the whole batch before any hook runs, so one object's Awake can activate another, and systems
// see the complete set in BeforeAwake first.
void Game::EndActivationBatch() {
  if (--batchDepth_ > 0) return;
  std::vector<GameObject*> objs;
  objs.swap(batchObjects_);
  std::vector<Ref<GameObject>> refs(objs.begin(), objs.end());
  for (GameObject* o : objs) o->hooksDeferred_ = false;
  if (!objs.empty())
    for (auto& s : systems_) s->BeforeAwake(objs);
  // Hooks may destroy objects of the batch, hence the Refs, or add components, hence the index
  // loop that rereads the size.
  for (auto& r : refs) {
    GameObject* o = r.get();
    if (!o) continue;
    for (std::size_t i = 0; i < o->components_.size(); ++i) UpdateLive(*o->components_[i]);
  }
}

// Makes an object with its Transform as first component, in the parent's scene or, without a
// parent, as a root of the active scene.
GameObject* Game::CreateObject(std::string name, Transform* parent) {
  Scene* scene = parent ? parent->gameObject()->scene() : activeScene_.get();
  GameObject* go = scene->NewObject(std::move(name));
  auto* t = new Transform();
  t->gameObject_ = go;
  t->type_ = &TypeOf<Transform>();
  t->seq_ = NextSeq();
  go->components_.emplace_back(t);
  go->transform_ = t;
  if (parent) {
    t->parent_ = parent;
    parent->children_.push_back(t);
  } else {
    scene->AddRoot(t);
  }
  if (batchDepth_ > 0) {
    // Must be set before RefreshActive, so UpdateLive leaves this object alone until the batch
    // ends.
    go->hooksDeferred_ = true;
    batchObjects_.push_back(go);
  }
  go->RefreshActive();
  return go;
}

// Copies the hierarchy, flags and component types, but no component fields. It fills comps with
// source and copy pairs and map with old-to-new addresses, since a field may refer to an object
// that is cloned later. Call it inside an activation batch.
GameObject* Game::CloneTree(const GameObject& src, Transform* parent,
                            std::vector<std::pair<const Component*, Component*>>& comps,
                            std::unordered_map<const Object*, Object*>& map) {
  GameObject* go = CreateObject(src.name(), parent);
  go->tag_ = src.tag_;
  go->layer_ = src.layer_;
  go->activeSelf_ = src.activeSelf_;
  go->RefreshActive();  // hooks wait for the caller's batch; the flag must be right at once
  Transform* t = go->transform_;
  t->localPosition_ = src.transform_->localPosition_;
  t->localRotation_ = src.transform_->localRotation_;
  t->localScale_ = src.transform_->localScale_;
  t->SetLocalScale(t->localScale_);  // counts as a change
  map[&src] = go;
  map[src.transform_] = t;
  for (const auto& c : src.components_) {
    // CreateObject has already made the copy's Transform.
    if (c.get() == src.transform_) continue;
    Component* copy = go->AddComponent(c->type());
    if (!copy) continue;
    copy->enabled_ = c->enabled_;
    map[c.get()] = copy;
    comps.emplace_back(c.get(), copy);
  }
  for (Transform* child : src.transform_->children_) CloneTree(*child->gameObject(), t, comps, map);
  return go;
}

namespace {
// Redirects references into the cloned tree to their copies, going down into lists and maps. If A
// has a child B, A's field pointing at B ends up at the new B, while one pointing at an outside
// object C stays at C.
void Remap(Value& v, const std::unordered_map<const Object*, Object*>& map) {
  switch (v.type()) {
    case Value::Type::Object:
      if (auto it = map.find(v.asObject()); it != map.end()) v = Value(static_cast<GameObject*>(it->second));
      break;
    case Value::Type::Component:
      if (auto it = map.find(v.asComponent()); it != map.end()) v = Value(static_cast<Component*>(it->second));
      break;
    case Value::Type::List:
      for (Value& e : v.asList()) Remap(e, map);
      break;
    case Value::Type::Map:
      for (auto& [k, e] : v.asMap()) Remap(e, map);
      break;
    default: break;
  }
}
}  // namespace

// Clones the tree, then copies fields once the map is complete, then lets the batch run hooks, so
// Awake sees the copied values and remapped references.
GameObject* Game::Instantiate(const GameObject& original, Transform* parent) {
  BeginActivationBatch();
  std::vector<std::pair<const Component*, Component*>> comps;
  std::unordered_map<const Object*, Object*> map;
  GameObject* copy = CloneTree(original, parent, comps, map);
  ResolveContext ctx;
  for (auto& [src, dst] : comps) {
    // Each TypeInfo lists its own fields, so the base chain is walked to reach the inherited ones.
    for (const TypeInfo* t = &src->type(); t; t = t->base) {
      for (const FieldInfo& f : t->fields) {
        if (f.readOnly) continue;
        Value v = f.get(*src);
        Remap(v, map);
        std::string err = f.set(*dst, v, ctx);
        if (!err.empty()) Log::Error(Str("copy of ", src->type().name, ".", f.name, " on \"", copy->path(), "\": ", err));
      }
    }
  }
  // Hooks run as the batch ends and may lead to the copy's deletion; the Ref then yields null, so
  // callers should be ready for that.
  Ref<GameObject> keep(copy);
  EndActivationBatch();
  return keep.get();
}

GameObject* Game::Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                              Transform* parent) {
  // This outer batch keeps the inner Instantiate from running hooks, so Awake already sees the
  // final position and rotation.
  BeginActivationBatch();
  GameObject* copy = Instantiate(original, parent);
  copy->transform()->SetPosition(position);
  copy->transform()->SetRotation(rotation);
  Ref<GameObject> keep(copy);
  EndActivationBatch();
  return keep.get();
}

// Only queues the object; ProcessDestroys does the work. A delay counts game time: at time 10 a
// delay of 2 falls due in the first frame that reaches 12, and not while the game is paused. A
// delayed request leaves destroyRequested_ unset, so an immediate Destroy can still overtake it.
void Game::Destroy(GameObject* object, float delay) {
  if (!object || object->destroyRequested_) return;
  if (delay > 0) {
    delayedDestroys_.push_back({object, nullptr, time_.time + delay});
    return;
  }
  object->destroyRequested_ = true;
  destroyQueue_.emplace_back(object);
}

void Game::Destroy(Component* component, float delay) {
  if (!component || component->destroyRequested_) return;
  if (component == component->gameObject()->transform()) {
    Log::Error(Str("a Transform cannot be destroyed (\"", component->gameObject()->path(), "\"); destroy the object"));
    return;
  }
  if (delay > 0) {
    delayedDestroys_.push_back({nullptr, component, time_.time + delay});
    return;
  }
  component->destroyRequested_ = true;
  destroyComponentQueue_.emplace_back(component);
}

// Moves a root and its subtree into the persistent scene, which ResetScene never unloads.
// Ownership of each object passes from one scene to the other, and no hooks run.
void Game::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  Transform* t = object->transform();
  if (t->parent()) {
    Log::Warning(Str("DontDestroyOnLoad works on root objects only (\"", object->path(), "\")"));
    return;
  }
  Scene* from = object->scene();
  if (from == persistentScene_.get()) return;
  std::vector<GameObject*> subtree;
  object->Collect(subtree, true);
  from->RemoveRoot(t);
  for (GameObject* o : subtree) {
    persistentScene_->objects_.push_back(from->TakeObject(o));
    o->scene_ = persistentScene_.get();
  }
  persistentScene_->AddRoot(t);
}

// Runs the closing hooks for a subtree and marks it dead, but frees nothing. The whole subtree is
// disabled before the first OnDestroy, so that hook finds the other objects still allocated.
// Callers must compact the lists and then release the objects.
void Game::CollectDead(GameObject* go) {
  std::vector<GameObject*> subtree;
  go->Collect(subtree, true);
  for (GameObject* o : subtree) {
    if (o->dead_) continue;
    o->destroyRequested_ = true;
    // Disable first (children after parents), then OnDestroy.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      StopRoutinesOf(c);
      if (c.live_) {
        c.live_ = false;
        try {
          c.OnDisable();
        } catch (const std::exception& e) {
          Log::Error(Str("exception in ", c.type().name, ".OnDisable: ", e.what()));
        }
      }
    }
  }
  for (GameObject* o : subtree) {
    if (o->dead_) continue;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      // A component whose object was never active got no Awake, so it gets no OnDestroy.
      if (!c.awoken_) continue;
      try {
        c.OnDestroy();
      } catch (const std::exception& e) {
        Log::Error(Str("exception in ", c.type().name, ".OnDestroy: ", e.what()));
      }
      StopRoutinesOf(c);  // OnDestroy may have started one
    }
    o->dead_ = true;
    for (auto& c : o->components_) deadComponents_.insert(c.get());
  }
}

// Unlinks the top of the subtree alone; the descendants stay linked to each other and are freed
// together in ProcessDestroys.
void Game::DestroyNow(GameObject* go) {
  if (go->dead_) return;
  CollectDead(go);
  Transform* t = go->transform_;
  Scene* scene = go->scene_;
  if (t->parent_) {
    auto& siblings = t->parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), t));
    t->parent_ = nullptr;
  } else {
    scene->RemoveRoot(t);
  }
}

void Game::DestroyComponentNow(Component* c) {
  GameObject* go = c->gameObject_;
  if (go->dead_) return;
  StopRoutinesOf(*c);
  if (c->live_) {
    c->live_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  StopRoutinesOf(*c);
  deadComponents_.insert(c);
  auto it = std::find_if(go->components_.begin(), go->components_.end(), [&](auto& p) { return p.get() == c; });
  // Moved out first, because erasing the slot would free the component while the dispatch lists
  // still point at it. It is freed when this function returns, after CompactLists.
  std::unique_ptr<Component> owned = std::move(*it);
  go->components_.erase(it);
  std::erase(pendingStart_, c);
  CompactLists();  // before the component's memory goes
}

void Game::ProcessDestroys() {
  for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
    if (time_.time + 1e-9 >= it->when) {
      if (GameObject* o = it->object.get()) Destroy(o);
      if (Component* c = it->component.get()) Destroy(c);
      it = delayedDestroys_.erase(it);
    } else {
      ++it;
    }
  }
  // OnDisable and OnDestroy may queue more destroys, so this repeats until both queues are empty.
  // Each queue is moved to a local first, so new requests don't disturb the loop over the old
  // ones.
  while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
    auto comps = std::move(destroyComponentQueue_);
    destroyComponentQueue_.clear();
    for (auto& r : comps)
      if (Component* c = r.get()) DestroyComponentNow(c);
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : objs)
      if (GameObject* o = r.get()) DestroyNow(o);
    CompactLists();
    // Freed only after CompactLists, when no dispatch list refers to their components any more.
    for (Scene* s : {activeScene_.get(), persistentScene_.get()})
      std::erase_if(s->objects_, [](const std::unique_ptr<GameObject>& o) { return o->dead_; });
  }
}

void Game::CompactLists() {
  if (deadComponents_.empty()) return;
  auto dead = [&](Component* c) { return c == nullptr || deadComponents_.count(c) > 0; };
  std::erase_if(updateList_, dead);
  std::erase_if(fixedList_, dead);
  std::erase_if(lateList_, dead);
  std::erase_if(guiList_, dead);
  std::erase_if(pendingStart_, dead);
  // Addresses must not linger here: a new component allocated at an old address would be taken for
  // a dead one.
  deadComponents_.clear();
}

// Runs the closing hooks for the scene's objects and frees them, leaving the Scene itself empty
// but usable.
void Game::UnloadScene(Scene& s) {
  // Stop first: a deleted component must never be resumed.
  std::vector<Transform*> roots = s.roots_;
  for (Transform* r : roots) CollectDead(r->gameObject());
  CompactLists();
  for (auto& o : s.objects_) {
    o->transform_->children_.clear();
    o->transform_->parent_ = nullptr;
  }
  s.roots_.clear();
  // Deleting components of one object may not reach into another: links are cut above.
  deadComponents_.clear();
  s.objects_.clear();
  SweepRoutines();
}

// ---------------------------------------------------------------- finding

GameObject* Game::Find(std::string_view nameOrPath) const {
  // A name with a slash is looked up as a path, otherwise the first active object with that exact
  // name wins. The active scene is searched before the persistent one, and the result is null if
  // neither has it.
  if (nameOrPath.find('/') != std::string_view::npos) {
    if (GameObject* go = activeScene_->FindPath(nameOrPath)) return go;
    return persistentScene_->FindPath(nameOrPath);
  }
  for (Scene* s : {activeScene_.get(), persistentScene_.get()})
    for (const auto& o : s->objects())
      if (o->activeInHierarchy() && !o->dead_ && o->name() == nameOrPath) return o.get();
  return nullptr;
}

GameObject* Game::FindWithTag(std::string_view tag) const {
  for (Scene* s : {activeScene_.get(), persistentScene_.get()})
    for (const auto& o : s->objects())
      if (o->activeInHierarchy() && !o->dead_ && o->tag() == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> Game::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (Scene* s : {activeScene_.get(), persistentScene_.get()})
    for (const auto& o : s->objects())
      if (o->activeInHierarchy() && !o->dead_ && o->tag() == tag) out.push_back(o.get());
  return out;
}

// Scans the objects on each call, and is null when no active object has the tag.
GameObject* Game::mainCamera() const { return FindWithTag("MainCamera"); }

std::vector<Component*> Game::FindComponents(const TypeInfo& type, bool includeInactive) const {
  std::vector<Component*> out;
  for (Scene* s : {activeScene_.get(), persistentScene_.get()})
    for (const auto& o : s->objects())
      if ((includeInactive || o->activeInHierarchy()) && !o->dead_)
        for (const auto& c : o->components())
          if (c->type().IsA(type)) out.push_back(c.get());
  return out;
}

// ---------------------------------------------------------------- scenes

void Game::LoadScene(std::string_view name) {
  if (!content_->HasScene(name)) {
    Log::Error(Str("LoadScene: no scene named \"", name, "\" in the build list"));
    return;
  }
  // A later request in the same frame replaces this one, so only the last scene is loaded.
  pendingScene_ = std::string(name);
  if (!inFrame_) LoadPending();
}

void Game::LoadScene(int buildIndex) {
  std::string name = content_->SceneName(buildIndex);
  if (name.empty()) {
    Log::Error(Str("LoadScene: no scene with build index ", buildIndex));
    return;
  }
  LoadScene(name);
}

void Game::LoadPending() {
  if (pendingScene_.empty()) return;
  std::string name = std::move(pendingScene_);
  // Emptied before the load, so a request made by the new scene's hooks is kept.
  pendingScene_.clear();
  LoadSceneNow(name);
}

// Replaces the active scene with an empty one, undoing any SetFixedDeltaTime and restarting
// timeSinceLevelLoad. References to the old Scene are invalid afterwards.
Scene& Game::ResetScene(std::string name) {
  UnloadScene(*activeScene_);
  const int index = content_->SceneIndex(name);  // before the name moves into the scene
  activeScene_ = std::make_unique<Scene>(*this, std::move(name), index);
  time_.fixedDeltaTime = config_.fixedDeltaTime;  // restored on every load
  time_.levelLoadTime = time_.time;
  return *activeScene_;
}

bool Game::LoadSceneNow(std::string_view name) {
  MakeCurrent();
  Scene& scene = ResetScene(std::string(name));
  return BuildScene(scene, [&] { return content_->LoadSceneInto(scene, name); });
}

bool Game::LoadSceneValueNow(const Value& value, std::string name, const std::string& source) {
  MakeCurrent();
  Scene& scene = ResetScene(std::move(name));
  return BuildScene(scene, [&] { return content_->LoadSceneValue(scene, value, source); });
}

bool Game::BuildScene(Scene& scene, const std::function<bool()>& load) {
  // The loader's own batch nests in this one, so the systems see the whole scene (the
  // navigation mesh is baked from its colliders) before any of its hooks run.
  BeginActivationBatch();
  bool ok = false;
  try {
    ok = load();
  } catch (...) {
    // Keeps the depth balanced; otherwise it would never return to 0 and objects created later
    // would get no hooks.
    EndActivationBatch();
    throw;
  }
  // Systems hear SceneBuilt before Awake and OnEnable, and SceneLoaded after them; Start comes
  // later, in the next RunStarts. This happens even when the loader returned false.
  for (auto& s : systems_) s->SceneBuilt(scene);
  EndActivationBatch();
  NotifySceneLoaded();
  return ok;
}

void Game::NotifySceneLoaded() {
  for (auto& s : systems_) s->SceneLoaded(*activeScene_);
}

// ---------------------------------------------------------------- Time and Random

float Time::deltaTime() {
  // In a fixed step this is the step length, so the same movement code works in Update and
  // FixedUpdate.
  const TimeState& t = Game::Current().time();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return Game::Current().time().unscaledDeltaTime; }
float Time::smoothDeltaTime() { return Game::Current().time().smoothDeltaTime; }
float Time::time() {
  const TimeState& t = Game::Current().time();
  return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float Time::unscaledTime() { return static_cast<float>(Game::Current().time().unscaledTime); }
float Time::timeScale() { return Game::Current().time().timeScale; }
void Time::SetTimeScale(float s) {
  // The negated comparison also catches NaN. Zero is allowed and pauses game time.
  if (!(s >= 0) || !std::isfinite(s)) {
    Log::Warning(Str("time scale ", s, " refused"));
    return;
  }
  Game::Current().time().timeScale = s;
}
float Time::fixedDeltaTime() { return Game::Current().time().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) {
  // Zero is refused, unlike for the time scale. An accepted value lasts until the next scene load
  // restores the configured one.
  if (!(s > 0)) {
    Log::Warning(Str("fixed step ", s, " refused"));
    return;
  }
  Game::Current().time().fixedDeltaTime = s;
}
float Time::timeSinceLevelLoad() {
  const TimeState& t = Game::Current().time();
  return static_cast<float>(t.time - t.levelLoadTime);
}
float Time::realtimeSinceStartup() { return static_cast<float>(Game::Current().time().realtimeSinceStartup); }
std::uint64_t Time::frameCount() { return Game::Current().time().frameCount; }
double Time::dspTime() { return Game::Current().time().dspTime; }

// These draw from the current game's single generator, seeded from its config, so an extra draw
// anywhere shifts the values that follow. InitState restarts the sequence.
float Random::value() { return Game::Current().random().value(); }
float Random::Range(float a, float b) { return Game::Current().random().Range(a, b); }
int Random::Range(int a, int b) { return Game::Current().random().Range(a, b); }
Vector3 Random::insideUnitSphere() { return Game::Current().random().insideUnitSphere(); }
Vector3 Random::onUnitSphere() { return Game::Current().random().onUnitSphere(); }
Vector2 Random::insideUnitCircle() { return Game::Current().random().insideUnitCircle(); }
Quaternion Random::rotation() { return Game::Current().random().rotation(); }
void Random::InitState(std::uint64_t seed) { Game::Current().random().Seed(seed); }

}  // namespace engine
