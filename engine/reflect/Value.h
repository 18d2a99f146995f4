#pragma once
// A dynamically typed value: what content files, scenarios, messages and UI bindings
// carry into and out of reflected fields and methods.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class GameObject;
class Component;

// A reference as written in content: {"ref": "Path/To/Object", "component": "Type"}.
// Resolved against a scene once every object of it exists.
struct RefPath {
  std::string path;
  std::string component;  // empty: the object itself (or the field's own component type)
  bool operator==(const RefPath&) const = default;
};

class Value {
 public:
  using List = std::vector<Value>;
  using Member = std::pair<std::string, Value>;
  using Map = std::vector<Member>;  // keeps the order of the source
  enum class Type { Null, Bool, Int, Float, String, List, Map, Ref, Object, Component };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<std::int64_t>(i)) {}
  Value(std::int64_t i) : v_(i) {}
  Value(float f) : v_(static_cast<double>(f)) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(List l) : v_(std::move(l)) {}
  Value(Map m) : v_(std::move(m)) {}
  Value(RefPath r) : v_(std::move(r)) {}
  Value(GameObject* o) : v_(o) {}
  Value(Component* c) : v_(c) {}

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isBool() const { return type() == Type::Bool; }
  bool isInt() const { return type() == Type::Int; }
  bool isFloat() const { return type() == Type::Float; }
  bool isNumber() const { return isInt() || isFloat(); }
  bool isString() const { return type() == Type::String; }
  bool isList() const { return type() == Type::List; }
  bool isMap() const { return type() == Type::Map; }
  bool isRef() const { return type() == Type::Ref; }

  bool asBool() const { return std::get<bool>(v_); }
  std::int64_t asInt() const { return std::get<std::int64_t>(v_); }
  // Ints widen to doubles; only call on numbers.
  double asNumber() const { return isInt() ? static_cast<double>(asInt()) : std::get<double>(v_); }
  const std::string& asString() const { return std::get<std::string>(v_); }
  const List& asList() const { return std::get<List>(v_); }
  List& asList() { return std::get<List>(v_); }
  const Map& asMap() const { return std::get<Map>(v_); }
  Map& asMap() { return std::get<Map>(v_); }
  const RefPath& asRef() const { return std::get<RefPath>(v_); }
  GameObject* asObject() const { return std::get<GameObject*>(v_); }
  Component* asComponent() const { return std::get<Component*>(v_); }

  // Member of a map, or nullptr when absent or not a map.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);

  bool operator==(const Value& other) const { return v_ == other.v_; }

  // Short JSON-like text for messages ("[1, 2, 3]", "\"abc\"", "null").
  std::string ToString() const;
  static const char* TypeName(Type t);

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, List, Map, RefPath,
               GameObject*, Component*>
      v_;
};

}  // namespace engine
