/*
 * Backs the header's value converters with the code that needs no template: readable type names,
 * error texts, number lists and object references. The converters return an error string in which
 * empty means success, so callers test that string and not the output. Object lookups go through
 * callbacks in the ResolveContext, and an unset callback becomes an error instead of a call.
 */
#include "engine/reflect/Reflect.h"

#include <cxxabi.h>

#include <cstdlib>

namespace engine {

std::string DemangleTypeName(const char* mangled) {
  int status = 0;
  char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && out ? out : mangled;
  // __cxa_demangle allocates with malloc, so the buffer is freed here, after name has copied it;
  // on failure out is null and free does nothing.
  std::free(out);
  // Component names carry no namespace ("engine::Transform" registers as "Transform").
  if (auto pos = name.rfind("::"); pos != std::string::npos && name.find('<') == std::string::npos)
    name = name.substr(pos + 2);
  return name;
}

std::string ExpectedError(const char* what, const Value& got) {
  return std::string("expected ") + what + ", got " + Value::TypeName(got.type()) + " " + got.ToString();
}

// Slots beyond the list's length keep the caller's values: three numbers read with a range of 3 to
// 4 leave out[3] as it was. A non-number at index 2 fails after out[0] and out[1] are written.
std::string NumbersFrom(const Value& v, float* out, std::size_t minCount, std::size_t maxCount) {
  auto count = [&] { return minCount == maxCount ? std::to_string(minCount) : std::to_string(minCount) + " or " + std::to_string(maxCount); };
  if (!v.isList() || v.asList().size() < minCount || v.asList().size() > maxCount)
    return "expected a list of " + count() + " numbers, got " + v.ToString();
  const auto& list = v.asList();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i].isNumber()) return "expected a list of " + count() + " numbers, got " + v.ToString();
    out[i] = static_cast<float>(list[i].asNumber());
  }
  return {};
}

// Success can still leave go null, for a null value or an empty object or component, so callers
// must check both.
std::string ResolveObjectValue(const Value& v, const ResolveContext& ctx, GameObject*& go, std::string* componentName) {
  go = nullptr;
  switch (v.type()) {
    case Value::Type::Null: return {};
    case Value::Type::Object: go = v.asObject(); return {};
    case Value::Type::Component:
      go = v.asComponent() ? v.asComponent()->gameObject() : nullptr;
      if (componentName && v.asComponent()) *componentName = v.asComponent()->type().name;
      return {};
    case Value::Type::Ref: {
      if (!ctx.resolveObject) return "reference " + v.ToString() + " cannot be resolved here";
      go = ctx.resolveObject(v.asRef());
      if (!go) return "dangling reference " + v.ToString();
      if (componentName) *componentName = v.asRef().component;
      return {};
    }
    case Value::Type::String: {
      if (!ctx.loadResource) return "resource path " + v.ToString() + " cannot be loaded here";
      go = ctx.loadResource(v.asString());
      if (!go) return "no prefab at resource path " + v.ToString();
      return {};
    }
    default: return ExpectedError("a reference", v);
  }
}

}  // namespace engine
