#pragma once
// Registration of component types: fields, properties and methods by their exact names,
// and the conversions between engine::Value and C++ field types.
//
//   namespace game {
//   TOVAK_REGISTER(FPSPlayer, engine::Component) {
//     t.Field("hitPoints", &FPSPlayer::hitPoints);      // a setting: content may set it
//     t.State("lastHitTime", &FPSPlayer::lastHitTime);  // runtime state: scenarios only
//     t.Method("ApplyDamage", &FPSPlayer::ApplyDamage);
//   }
//   // Registered under a content name that is not the class name (or no C++ identifier).
//   TOVAK_REGISTER_AS(OrbitCamera, engine::Component, "_Camera") { ... }
//   }
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeOf.h"
#include "engine/reflect/Value.h"
#include "engine/routine/Routine.h"

namespace engine {


// ---- Value conversions. Specialise ValueTraits<T> for a new field type. ----
// Each has: static Value To(const T&); static std::string From(const Value&, T&,
// const ResolveContext&) returning "" on success; static std::string name().
template <typename T, typename Enable = void>
struct ValueTraits;

std::string ExpectedError(const char* what, const Value& got);

template <>
struct ValueTraits<bool> {
  static Value To(bool b) { return b; }
  static std::string From(const Value& v, bool& out, const ResolveContext&) {
    if (v.isBool()) { out = v.asBool(); return {}; }
    if (v.isInt() && (v.asInt() == 0 || v.asInt() == 1)) { out = v.asInt() == 1; return {}; }
    return ExpectedError("a bool", v);
  }
  static std::string name() { return "bool"; }
};

template <typename T>
struct ValueTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static Value To(T i) { return static_cast<std::int64_t>(i); }
  static std::string From(const Value& v, T& out, const ResolveContext&) {
    double d;
    if (v.isInt()) d = static_cast<double>(v.asInt());
    else if (v.isFloat() && std::floor(v.asNumber()) == v.asNumber()) d = v.asNumber();
    else return ExpectedError("an integer", v);
    if (d < static_cast<double>(std::numeric_limits<T>::min()) || d > static_cast<double>(std::numeric_limits<T>::max()))
      return "integer out of range: " + v.ToString();
    out = static_cast<T>(d);
    return {};
  }
  static std::string name() { return "int"; }
};

template <typename T>
struct ValueTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static Value To(T f) { return static_cast<double>(f); }
  static std::string From(const Value& v, T& out, const ResolveContext&) {
    if (!v.isNumber()) return ExpectedError("a number", v);
    out = static_cast<T>(v.asNumber());
    return {};
  }
  static std::string name() { return "float"; }
};

template <>
struct ValueTraits<std::string> {
  static Value To(const std::string& s) { return s; }
  static std::string From(const Value& v, std::string& out, const ResolveContext&) {
    if (!v.isString()) return ExpectedError("a string", v);
    out = v.asString();
    return {};
  }
  static std::string name() { return "string"; }
};

std::string NumbersFrom(const Value& v, float* out, std::size_t minCount, std::size_t maxCount);

template <>
struct ValueTraits<Vector2> {
  static Value To(const Vector2& p) { return Value::List{p.x, p.y}; }
  static std::string From(const Value& v, Vector2& out, const ResolveContext&) { return NumbersFrom(v, &out.x, 2, 2); }
  static std::string name() { return "Vector2"; }
};

template <>
struct ValueTraits<Vector3> {
  static Value To(const Vector3& p) { return Value::List{p.x, p.y, p.z}; }
  static std::string From(const Value& v, Vector3& out, const ResolveContext&) { return NumbersFrom(v, &out.x, 3, 3); }
  static std::string name() { return "Vector3"; }
};

// Vectors of four and colours share a type; a colour may leave out its alpha (1).
template <>
struct ValueTraits<Vector4> {
  static Value To(const Vector4& p) { return Value::List{p.x, p.y, p.z, p.w}; }
  static std::string From(const Value& v, Vector4& out, const ResolveContext&) {
    Vector4 r(0, 0, 0, 1);
    std::string err = NumbersFrom(v, &r.x, 3, 4);
    if (err.empty()) out = r;
    return err;
  }
  static std::string name() { return "Color"; }
};

// Rotations are written as Euler angles in degrees (x, y, z).
template <>
struct ValueTraits<Quaternion> {
  static Value To(const Quaternion& q) {
    Vector3 e = EulerAngles(q);
    return Value::List{e.x, e.y, e.z};
  }
  static std::string From(const Value& v, Quaternion& out, const ResolveContext&) {
    Vector3 e;
    std::string err = NumbersFrom(v, &e.x, 3, 3);
    if (err.empty()) out = Euler(e);
    return err;
  }
  static std::string name() { return "Rotation"; }
};

// Enumerations by member name: specialise EnumNames<E> with TOVAK_ENUM.
template <typename E>
struct EnumNames;

template <typename E>
struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static Value To(E e) {
    for (const auto& [value, n] : EnumNames<E>::entries())
      if (value == e) return std::string(n);
    return static_cast<std::int64_t>(e);
  }
  static std::string From(const Value& v, E& out, const ResolveContext&) {
    if (v.isString()) {
      for (const auto& [value, n] : EnumNames<E>::entries())
        if (v.asString() == n) { out = value; return {}; }
      std::string names;
      for (const auto& [value, n] : EnumNames<E>::entries()) names += std::string(names.empty() ? "" : ", ") + n;
      return "unknown name " + v.ToString() + " (one of: " + names + ")";
    }
    if (v.isInt()) {
      for (const auto& [value, n] : EnumNames<E>::entries())
        if (static_cast<std::int64_t>(value) == v.asInt()) { out = value; return {}; }
      return "no member with value " + v.ToString();
    }
    return ExpectedError("a member name", v);
  }
  static std::string name() { return "enum"; }
};

#define TOVAK_ENUM(E, ...)                                                        \
  template <>                                                                     \
  struct engine::EnumNames<E> {                                                   \
    static std::span<const std::pair<E, const char*>> entries() {                 \
      static const std::pair<E, const char*> table[] = {__VA_ARGS__};             \
      return table;                                                               \
    }                                                                             \
  }

template <typename T>
struct ValueTraits<std::vector<T>> {
  static Value To(const std::vector<T>& list) {
    Value::List out;
    out.reserve(list.size());
    for (const auto& e : list) out.push_back(ValueTraits<T>::To(e));
    return out;
  }
  static std::string From(const Value& v, std::vector<T>& out, const ResolveContext& ctx) {
    if (!v.isList()) return ExpectedError("a list", v);
    std::vector<T> tmp(v.asList().size());
    for (std::size_t i = 0; i < tmp.size(); ++i) {
      if constexpr (std::is_same_v<T, bool>) {
        bool b = false;
        std::string err = ValueTraits<bool>::From(v.asList()[i], b, ctx);
        if (!err.empty()) return "element " + std::to_string(i) + ": " + err;
        tmp[i] = b;
      } else {
        std::string err = ValueTraits<T>::From(v.asList()[i], tmp[i], ctx);
        if (!err.empty()) return "element " + std::to_string(i) + ": " + err;
      }
    }
    out = std::move(tmp);
    return {};
  }
  static std::string name() { return "list of " + ValueTraits<T>::name(); }
};

// Object references: {"ref": path[, "component": type]} from content, a resource path
// (prefabs), or an object/component carried by a message or a copy.
std::string ResolveObjectValue(const Value& v, const ResolveContext& ctx, GameObject*& go, std::string* componentName);

template <typename T>
struct ValueTraits<Ref<T>> {
  static Value To(const Ref<T>& r) {
    if constexpr (std::is_same_v<T, GameObject>) return Value(r.get());
    else return Value(static_cast<Component*>(r.get()));
  }
  static std::string From(const Value& v, Ref<T>& out, const ResolveContext& ctx) {
    if (v.isNull()) { out = nullptr; return {}; }
    if constexpr (!std::is_same_v<T, GameObject>) {
      if (v.type() == Value::Type::Component) {
        Component* c = v.asComponent();
        T* t = dynamic_cast<T*>(c);
        if (c && !t) return "the component is not a " + name();
        out = t;
        return {};
      }
    }
    GameObject* go = nullptr;
    std::string componentName;
    std::string err = ResolveObjectValue(v, ctx, go, &componentName);
    if (!err.empty()) return err;
    if (!go) { out = nullptr; return {}; }
    if constexpr (std::is_same_v<T, GameObject>) {
      out = go;
    } else {
      T* t = nullptr;
      if (!componentName.empty()) {
        t = dynamic_cast<T*>(go->GetComponent(componentName));
      } else {
        t = go->GetComponent<T>();
      }
      if (!t) return "object \"" + go->path() + "\" has no " + (componentName.empty() ? name() : componentName);
      out = t;
    }
    return {};
  }
  // The target type's registered name once it is registered (else its C++ name).
  static std::string name() {
    if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
    else if constexpr (std::is_base_of_v<Component, T>) return TypeOf<T>().name;
    else return DemangleTypeName(typeid(T).name());
  }
};

// Raw pointers only as method parameters (messages carry objects and components).
template <typename T>
struct ValueTraits<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
  static Value To(T* p) {
    if constexpr (std::is_same_v<T, GameObject>) return Value(p);
    else return Value(static_cast<Component*>(p));
  }
  static std::string From(const Value& v, T*& out, const ResolveContext& ctx) {
    Ref<T> r;
    std::string err = ValueTraits<Ref<T>>::From(v, r, ctx);
    out = r.get();
    return err;
  }
  static std::string name() { return ValueTraits<Ref<T>>::name(); }
};

namespace detail {
template <typename Arg>
using Param = std::remove_cvref_t<Arg>;

// Converts the values to the parameter types, then calls `call(params...)`; a Routine
// result is started on `obj` under the method's name, any other result is converted back.
template <typename R, typename... Args, typename Obj, typename Call, std::size_t... I>
std::string CallWith(Obj& obj, Call&& call, [[maybe_unused]] std::span<const Value> args, Value* result,
                     std::index_sequence<I...>, const std::string& methodName) {
  std::tuple<Param<Args>...> params;
  ResolveContext ctx;
  std::string err;
  ((err.empty() ? (err = ValueTraits<Param<Args>>::From(args[I], std::get<I>(params), ctx),
                   err.empty() ? void() : void(err = "argument " + std::to_string(I + 1) + ": " + err))
                : void()),
   ...);
  if (!err.empty()) return err;
  if constexpr (std::is_same_v<R, void>) {
    call(std::get<I>(params)...);
  } else if constexpr (std::is_same_v<R, Routine>) {
    obj.StartRoutine(methodName, call(std::get<I>(params)...));
  } else {
    R r = call(std::get<I>(params)...);
    if (result) *result = ValueTraits<std::remove_cvref_t<R>>::To(r);
  }
  return {};
}
}  // namespace detail

template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A setting: a plain member field that content, scenarios and copies may set.
  template <typename C, typename M>
  TypeBuilder& Field(std::string name, M C::*member) {
    return AddField(std::move(name), member, FieldKind::Setting);
  }
  // Runtime state: a member the component computes or updates itself. Scenarios read and
  // set it and copies carry it, but content may not set it.
  template <typename C, typename M>
  TypeBuilder& State(std::string name, M C::*member) {
    return AddField(std::move(name), member, FieldKind::State);
  }
  // A setting kept in a group of settings (a plain struct member of the component): content
  // names it alone ("bulletsPerClip"), whichever group holds it.
  template <typename C, typename G, typename M>
  TypeBuilder& Field(std::string name, G C::*group, M G::*member) {
    static_assert(std::is_base_of_v<C, T> && std::is_class_v<G>);
    FieldInfo f;
    f.name = std::move(name);
    f.typeNameOf = &ValueTraits<M>::name;
    f.kind = FieldKind::Setting;
    f.get = [group, member](const Component& c) { return ValueTraits<M>::To((static_cast<const T&>(c).*group).*member); };
    f.set = [group, member](Component& c, const Value& v, const ResolveContext& ctx) {
      M& slot = (static_cast<T&>(c).*group).*member;
      M tmp = slot;
      std::string err = ValueTraits<M>::From(v, tmp, ctx);
      if (err.empty()) slot = std::move(tmp);
      return err;
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A value read and written through accessors (setter may be null: read-only, which is
  // runtime state).
  template <typename C, typename G, typename S>
  TypeBuilder& Property(std::string name, G (C::*getter)() const, void (C::*setter)(S)) {
    return AddProperty(std::move(name), getter, setter, FieldKind::Setting);
  }
  // Runtime state read and written through accessors.
  template <typename C, typename G, typename S>
  TypeBuilder& State(std::string name, G (C::*getter)() const, void (C::*setter)(S)) {
    return AddProperty(std::move(name), getter, setter, FieldKind::State);
  }
  template <typename C, typename G>
  TypeBuilder& ReadOnly(std::string name, G (C::*getter)() const) {
    return AddProperty(std::move(name), getter, static_cast<void (C::*)(const std::remove_cvref_t<G>&)>(nullptr),
                       FieldKind::State);
  }

  // A callable method with simple parameters (bool, ints, floats, strings, vectors,
  // enums, object and component pointers). A method returning Routine starts it.
  template <typename C, typename R, typename... Args>
  TypeBuilder& Method(std::string name, R (C::*fn)(Args...)) {
    static_assert(std::is_base_of_v<C, T>);
    return AddMethod<R, Args...>(std::move(name), [fn](T& obj, auto&&... a) -> R { return (obj.*fn)(a...); });
  }
  template <typename C, typename R, typename... Args>
  TypeBuilder& Method(std::string name, R (C::*fn)(Args...) const) {
    static_assert(std::is_base_of_v<C, T>);
    return AddMethod<R, Args...>(std::move(name), [fn](T& obj, auto&&... a) -> R { return (obj.*fn)(a...); });
  }

  TypeBuilder& ExecutionOrder(int order) {
    info_.executionOrder = order;
    return *this;
  }

 private:
  template <typename C, typename M>
  TypeBuilder& AddField(std::string name, M C::*member, FieldKind kind) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = std::move(name);
    f.typeNameOf = &ValueTraits<M>::name;
    f.kind = kind;
    f.get = [member](const Component& c) { return ValueTraits<M>::To(static_cast<const T&>(c).*member); };
    f.set = [member](Component& c, const Value& v, const ResolveContext& ctx) {
      M tmp = static_cast<T&>(c).*member;
      std::string err = ValueTraits<M>::From(v, tmp, ctx);
      if (err.empty()) static_cast<T&>(c).*member = std::move(tmp);
      return err;
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <typename C, typename G, typename S>
  TypeBuilder& AddProperty(std::string name, G (C::*getter)() const, void (C::*setter)(S), FieldKind kind) {
    static_assert(std::is_base_of_v<C, T>);
    using V = std::remove_cvref_t<G>;
    FieldInfo f;
    f.name = std::move(name);
    f.typeNameOf = &ValueTraits<V>::name;
    f.kind = kind;
    f.get = [getter](const Component& c) { return ValueTraits<V>::To((static_cast<const T&>(c).*getter)()); };
    f.readOnly = setter == nullptr;
    f.set = [setter, n = f.name](Component& c, const Value& v, const ResolveContext& ctx) -> std::string {
      if (!setter) return "field " + n + " is read-only";
      V tmp{};
      std::string err = ValueTraits<V>::From(v, tmp, ctx);
      if (err.empty()) (static_cast<T&>(c).*setter)(tmp);
      return err;
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <typename R, typename... Args, typename F>
  TypeBuilder& AddMethod(std::string name, F fn) {
    MethodInfo m;
    m.name = name;
    m.arity = sizeof...(Args);
    m.isRoutine = std::is_same_v<R, Routine>;
    m.invoke = [fn, name](Component& c, std::span<const Value> args, Value* result) -> std::string {
      if (args.size() != sizeof...(Args)) {
        // Messages carry at most one argument; a method without parameters ignores it.
        if (sizeof...(Args) == 0) args = {};
        else return "expects " + std::to_string(sizeof...(Args)) + " argument(s), got " + std::to_string(args.size());
      }
      T& obj = static_cast<T&>(c);
      return detail::CallWith<R, Args...>(obj, [&](auto&&... a) -> R { return fn(obj, a...); }, args, result,
                                          std::index_sequence_for<Args...>{}, name);
    };
    info_.methods.push_back(std::move(m));
    return *this;
  }

  TypeInfo& info_;
};

template <typename T, typename BaseT>
bool RegisterType(const char* name, void (*describe)(TypeBuilder<T>&)) {
  static_assert(std::is_base_of_v<BaseT, T> || std::is_same_v<T, Component>);
  TypeInfo& info = MutableTypeOf<T>();
  info.name = name;
  if constexpr (!std::is_same_v<T, Component>) info.base = &MutableTypeOf<BaseT>();
  if (info.base && info.executionOrder == 0) info.executionOrder = info.base->executionOrder;
  TypeBuilder<T> builder(info);
  describe(builder);
  info.registered = true;
  TypeRegistry::instance().Add(&info);
  return true;
}

// Registers Type under Name, the name content, scenarios and messages use; it need not be
// a C++ identifier ("_Camera").
#define TOVAK_REGISTER_AS(Type, BaseType, Name)                                                 \
  static void tovakDescribe_##Type(::engine::TypeBuilder<Type>& t);                             \
  [[maybe_unused]] static const bool tovakRegistered_##Type =                                   \
      ::engine::RegisterType<Type, BaseType>(Name, &tovakDescribe_##Type);                      \
  static void tovakDescribe_##Type([[maybe_unused]] ::engine::TypeBuilder<Type>& t)

// Registers Type under its own class name.
#define TOVAK_REGISTER(Type, BaseType) TOVAK_REGISTER_AS(Type, BaseType, #Type)

}  // namespace engine
