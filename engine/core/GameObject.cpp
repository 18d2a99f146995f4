/*
 * Keeps an object's components, its active state and the messages sent through the hierarchy. A
 * change of the active flag runs down the transform tree, and each object whose effective state
 * really changed has the world update its components. Messages take one path, DeliverMessage,
 * whether they go to one object, up the parents or down the children. Receivers and hooks may
 * change the scene during these walks, so the loops work by index or over copied references.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/core/Log.h"

namespace engine {

GameObject::~GameObject() = default;

Game& GameObject::game() const { return scene_->game(); }
World& GameObject::world() const { return scene_->world(); }

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Warning(Str("layer ", layer, " of \"", name_, "\" is outside 0..31; clamped"));
    layer = layer < 0 ? 0 : 31;
  }
  layer_ = layer;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void GameObject::RefreshActive() {
  Transform* p = transform_->parent();
  // A root has the scene's running state in place of a parent's. An object with activeSelf_ true
  // under an inactive parent therefore stays inactive.
  bool now = activeSelf_ && (p ? p->gameObject()->activeInHierarchy_ : scene_->running());
  // Descendants depend only on this result and their own flags, so an unchanged result ends the
  // walk for the whole subtree.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  World& g = world();
  if (!now) {
    // Routines end with their object's deactivation.
    for (auto& c : components_) g.StopRoutinesOf(*c);
  }
  // Index loops: hooks may add components or children.
  for (std::size_t i = 0; i < components_.size(); ++i) g.UpdateLive(*components_[i]);
  // Children come last because they read this object's activeInHierarchy_, and so that its own
  // components are updated before theirs.
  for (std::size_t i = 0; i < transform_->children_.size(); ++i) transform_->children_[i]->gameObject()->RefreshActive();
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.create) {
    Log::Error(Str("cannot add component ", type.name, " to \"", name_, "\": the type cannot be created"));
    return nullptr;
  }
  std::unique_ptr<Component> c = type.create();
  c->gameObject_ = this;
  c->type_ = &type;
  c->seq_ = world().NextSeq();
  Component* raw = c.get();
  components_.push_back(std::move(c));
  World& g = world();
  // The flag keeps the object from being listed again when a second component is added in the same
  // batch.
  if (g.hooksSuspended() && !hooksDeferred_) {
    // Added inside an open batch: its Awake waits for the batch like a new object's.
    hooksDeferred_ = true;
    g.batchObjects_.push_back(this);
  }
  // On an inactive object nothing runs now; RefreshActive updates the component once the object
  // becomes active.
  if (activeInHierarchy_) g.UpdateLive(*raw);
  return raw;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
  for (const auto& c : components_)
    if (c->type().IsA(type)) return c.get();
  return nullptr;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  // Walks up the base types, so the name of a base also finds a component derived from it.
  for (const auto& c : components_)
    for (const TypeInfo* t = &c->type(); t; t = t->base)
      if (t->name == typeName) return c.get();
  return nullptr;
}

bool GameObject::DeliverMessage(std::string_view method, const Value& arg) {
  bool received = false;
  // Copy: a receiver may add components.
  std::vector<Ref<Component>> targets;
  for (auto& c : components_) targets.emplace_back(c.get());
  for (auto& r : targets) {
    Component* c = r.get();
    // A reference that has become null since the copy is skipped, and components added meanwhile
    // do not get this message.
    if (!c) continue;
    const MethodInfo* m = c->type().FindMethod(method);
    if (!m) continue;
    received = true;
    std::vector<Value> args;
    // A method without parameters is a valid receiver too; the argument is simply left out for it.
    if (m->arity > 0) args.push_back(arg);
    Value ignored;
    std::string err = m->invoke(*c, args, &ignored);
    if (!err.empty()) Log::Error(Str("message ", method, " to ", c->type().name, " on \"", path(), "\": ", err));
  }
  return received;
}

void GameObject::SendMessage(std::string_view method, const Value& arg, bool requireReceiver) {
  if (!DeliverMessage(method, arg) && requireReceiver)
    Log::Warning(Str("message ", method, " has no receiver on \"", path(), "\""));
}

void GameObject::SendMessageUpwards(std::string_view method, const Value& arg, bool requireReceiver) {
  bool any = false;
  Ref<GameObject> self(this);
  for (Transform* t = transform_; t; t = t->parent()) {
    Ref<Transform> keep(t);
    any |= t->gameObject()->DeliverMessage(method, arg);
    // A receiver may have destroyed this transform, and stepping to its parent would then read a
    // dead object.
    if (!keep) break;
  }
  if (!any && requireReceiver) Log::Warning(Str("message ", method, " has no receiver above \"", name_, "\""));
}

void GameObject::BroadcastMessage(std::string_view method, const Value& arg, bool requireReceiver) {
  std::vector<GameObject*> objs;
  // The list is fixed before the first delivery, so an object that an earlier receiver deactivates
  // still gets the message. From an inactive object the list is empty.
  Collect(objs, false);
  std::vector<Ref<GameObject>> refs(objs.begin(), objs.end());
  bool any = false;
  for (auto& r : refs)
    if (GameObject* o = r.get()) any |= o->DeliverMessage(method, arg);
  if (!any && requireReceiver) Log::Warning(Str("message ", method, " has no receiver below \"", name_, "\""));
}

void GameObject::Collect(std::vector<GameObject*>& out, bool includeInactive) {
  if (!includeInactive && !activeInHierarchy_) return;
  out.push_back(this);
  for (Transform* c : transform_->children_) c->gameObject()->Collect(out, includeInactive);
}

std::string GameObject::path() const {
  std::string p = name_;
  for (Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
  return p;
}

}  // namespace engine
