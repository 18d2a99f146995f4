#pragma once
// Runtime type information of components: their registered name, factory, execution
// order, fields and callable methods. One table serves scene loading, prefab overrides,
// scenario set/expect/call, messages and UI button bindings.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/reflect/Value.h"

namespace engine {

class Component;
class GameObject;
class Scene;

// What a field setter may need to turn content values into engine objects.
struct ResolveContext {
  // Resolves {"ref": ...} written in content; null when unknown (the setter reports it).
  std::function<GameObject*(const RefPath&)> resolveObject;
  // Loads a prefab by resource path ("Prefabs/Bullet"); null when unknown.
  std::function<GameObject*(const std::string&)> loadResource;
};

// A setting is what content (scenes, prefabs, overrides) gives a component; runtime state
// is what the component computes or updates while running. Scenarios read and set both,
// and Instantiate copies both; content may set only settings.
enum class FieldKind { Setting, State };

struct FieldInfo {
  std::string name;
  // For messages and kind checks: "float", "int", "Vector3", a component's registered name...
  // Asked when needed, so a reference names its target type by the name it registers
  // under, whichever file registers first.
  std::string (*typeNameOf)() = nullptr;
  std::function<Value(const Component&)> get;
  // Returns an empty string on success, else what was wrong with the value.
  std::function<std::string(Component&, const Value&, const ResolveContext&)> set;
  FieldKind kind = FieldKind::Setting;
  bool readOnly = false;  // a read-only property is runtime state too

  std::string typeName() const { return typeNameOf ? typeNameOf() : std::string(); }
  bool isSetting() const { return kind == FieldKind::Setting && !readOnly; }
};

struct MethodInfo {
  std::string name;
  int arity = 0;
  // Returns an empty string on success; the result (if any) goes to *result.
  std::function<std::string(Component&, std::span<const Value>, Value* result)> invoke;
  bool isRoutine = false;  // returns a Routine: invoking starts it under the method's name
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  const std::type_info* cppType = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  int executionOrder = 0;
  bool registered = false;  // names itself in the registry (content may use it)
  // Which per-frame hooks the class overrides; only those get a place in dispatch lists.
  bool hasUpdate = false, hasFixedUpdate = false, hasLateUpdate = false, hasOnGUI = false;
  // Overrides one of the trigger or collision hooks: the physics world gathers contacts
  // only for objects that have such a component.
  bool hasContactHooks = false;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  // Lookups walk the base chain (a subclass sees its bases' fields and methods).
  const FieldInfo* FindField(std::string_view field) const;
  const MethodInfo* FindMethod(std::string_view method) const;
  bool IsA(const TypeInfo& other) const;
  // Every field name of the class and its bases, for error messages and listings.
  std::vector<std::string> FieldNames() const;
};

// Registered component types by name.
class TypeRegistry {
 public:
  static TypeRegistry& instance();
  void Add(TypeInfo* type);
  const TypeInfo* Find(std::string_view name) const;
  std::vector<const TypeInfo*> All() const;

 private:
  std::unordered_map<std::string, TypeInfo*> byName_;
};

}  // namespace engine
