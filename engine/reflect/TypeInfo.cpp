/*
 * Looks up fields, methods and ancestry by walking from a type up its chain of base pointers, and
 * keeps the map from registered name to type. Lookups return pointers into the vectors of the type
 * that declares the member, so adding to those vectors later can leave such pointers dangling.
 */
#include "engine/reflect/TypeInfo.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  // The most derived type is searched first, so its field hides a base's field of the same name.
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f.name == field) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& m : t->methods)
      if (m.name == method) return &m;
  return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  // Types are compared by address, not by name, and a type counts as being itself.
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

std::vector<std::string> TypeInfo::FieldNames() const {
  std::vector<std::string> names;
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields) names.push_back(f.name);
  return names;
}

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::Add(TypeInfo* type) {
  // emplace leaves an existing entry alone: the first type keeps a contested name, and adding the
  // same pointer again is silent. The key is a copy, so renaming a type afterwards does not move
  // its entry.
  auto [it, inserted] = byName_.emplace(type->name, type);
  if (!inserted && it->second != type) Log::Error(Str("component type registered twice: ", type->name));
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [n, t] : byName_) out.push_back(t);
  // Hash map order is unspecified; sorting by name makes listings repeatable.
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
  return out;
}

}  // namespace engine
