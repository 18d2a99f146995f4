/*
 * Finds map members by key and renders values as short JSON-like text. ToString hands one string
 * to write, which appends to it and calls itself for the elements of lists and maps, while quote
 * escapes strings and keys. The text is for reading: engine objects become placeholders and
 * doubles may lose digits.
 */
#include "engine/reflect/Value.h"

#include <cmath>
#include <cstdio>

namespace engine {

const Value* Value::find(std::string_view key) const {
  if (!isMap()) return nullptr;
  // A linear search in source order, so the first of two equal keys wins.
  for (const auto& [k, v] : asMap())
    if (k == key) return &v;
  return nullptr;
}

Value* Value::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Value*>(this)->find(key));
}

namespace {
void quote(std::string& out, const std::string& s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
}

void write(std::string& out, const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: out += "null"; break;
    case Value::Type::Bool: out += v.asBool() ? "true" : "false"; break;
    case Value::Type::Int: out += std::to_string(v.asInt()); break;
    case Value::Type::Float: {
      char buf[32];
      double d = v.asNumber();
      // Nine significant digits tell any two 32-bit floats apart, but not any two doubles.
      std::snprintf(buf, sizeof buf, "%.9g", d);
      out += buf;
      // Keeps floats distinct from ints: 3.0 prints as "3" and gains ".0", while "0.5" and "1e+20"
      // already show what they are.
      if (std::isfinite(d) && std::string_view(buf).find_first_of(".eEn") == std::string_view::npos) out += ".0";
      break;
    }
    case Value::Type::String: quote(out, v.asString()); break;
    case Value::Type::List: {
      out += '[';
      bool first = true;
      for (const auto& e : v.asList()) {
        if (!first) out += ", ";
        first = false;
        write(out, e);
      }
      out += ']';
      break;
    }
    case Value::Type::Map: {
      out += '{';
      bool first = true;
      for (const auto& [k, e] : v.asMap()) {
        if (!first) out += ", ";
        first = false;
        quote(out, k);
        out += ": ";
        write(out, e);
      }
      out += '}';
      break;
    }
    // Printed the way content writes a reference, leaving out an empty component.
    case Value::Type::Ref:
      out += "{\"ref\": ";
      quote(out, v.asRef().path);
      if (!v.asRef().component.empty()) {
        out += ", \"component\": ";
        quote(out, v.asRef().component);
      }
      out += '}';
      break;
    // The pointer is only tested for null, never followed.
    case Value::Type::Object: out += v.asObject() ? "<object>" : "null"; break;
    case Value::Type::Component: out += v.asComponent() ? "<component>" : "null"; break;
  }
}
}  // namespace

std::string Value::ToString() const {
  std::string out;
  write(out, *this);
  return out;
}

const char* Value::TypeName(Type t) {
  switch (t) {
    case Type::Null: return "null";
    case Type::Bool: return "bool";
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "string";
    case Type::List: return "list";
    case Type::Map: return "object";
    case Type::Ref: return "reference";
    case Type::Object: return "game object";
    case Type::Component: return "component";
  }
  // Reached only by a number outside the enum, since each enumerator returns above.
  return "?";
}

}  // namespace engine
