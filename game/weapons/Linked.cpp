/*
 * Resolves components, methods and fields by registered name at run time, so callers need no
 * compile-time knowledge of the types. The finders return null for a miss, and that null can be
 * passed straight on to CallIfPresent or Bind, which accept it.
 */
#include "game/weapons/Linked.h"

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace game {

// Returns one shared, writable instance: a changed name affects later lookups everywhere.
LinkedTypes& LinkedTypes::names() {
  static LinkedTypes n;
  return n;
}

engine::Component* FindNamed(const engine::GameObject* go, std::string_view typeName) {
  return go ? go->GetComponent(typeName) : nullptr;
}

engine::Component* FindNamedInParent(const engine::GameObject* go, std::string_view typeName) {
  // The search begins at the object itself and then climbs, so the nearest match wins.
  for (const engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (engine::Component* c = t->gameObject()->GetComponent(typeName)) return c;
  return nullptr;
}

engine::Component* FindNamedInScene(engine::Game& game, std::string_view typeName) {
  const engine::TypeInfo* type = engine::TypeRegistry::instance().Find(typeName);
  if (!type) return nullptr;
  std::vector<engine::Component*> found = game.FindComponents(*type, false);
  return found.empty() ? nullptr : found.front();
}

bool CallIfPresent(engine::Component* c, std::string_view method, const std::vector<engine::Value>& args,
                   engine::Value* result) {
  if (!c) return false;
  const engine::MethodInfo* m = c->type().FindMethod(method);
  if (!m) return false;
  std::string err = m->invoke(*c, args, result);
  if (!err.empty()) {
    engine::Log::Warning(engine::Str(c->type().name, ".", method, ": ", err));
    return false;
  }
  return true;
}

void LinkedField::Bind(engine::Component* c, std::string_view field) {
  comp_ = c;
  // An unknown field name leaves info_ null, so Get yields its fallback and Set does nothing.
  info_ = c ? c->type().FindField(field) : nullptr;
}

engine::GameObject* LinkedField::GetObject() const {
  engine::Component* c = comp_.get();
  if (!c || !info_) return nullptr;
  engine::Value v = info_->get(*c);
  if (v.type() == engine::Value::Type::Object) return v.asObject();
  // A component value stands for its owner; an empty one gives null.
  if (v.type() == engine::Value::Type::Component) return v.asComponent() ? v.asComponent()->gameObject() : nullptr;
  return nullptr;
}

}  // namespace game
