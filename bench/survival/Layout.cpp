/*
 * Turns the text of a JSON level into a Layout, or into a message naming the part it refused.
 * LoadLayout reads the whole file and hands it to ParseLayout, which works down through lists and
 * boxes to single vectors; the first bad value ends the parse. The result is built in a local
 * Layout and moved out at the end, so a failed parse leaves the caller's Layout untouched.
 */
#include "bench/survival/Layout.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/content/Json.h"
#include "engine/core/Log.h"

namespace bench {
namespace {
using engine::Str;
using engine::Value;
using engine::Vector3;

// A null v is refused like any other bad value, so callers can pass a find() result without
// checking it.
bool ReadVector(const Value* v, Vector3& out) {
  if (!v || !v->isList() || v->asList().size() != 3) return false;
  float c[3];
  for (int i = 0; i < 3; ++i) {
    const Value& e = v->asList()[static_cast<std::size_t>(i)];
    if (!e.isNumber()) return false;
    c[i] = static_cast<float>(e.asNumber());
    // Checked after narrowing: 1e39 is finite as a double but not as a float.
    if (!std::isfinite(c[i])) return false;
  }
  out = Vector3(c[0], c[1], c[2]);
  return true;
}

bool ReadBox(const Value& v, LayoutBox& out) {
  if (!ReadVector(v.find("center"), out.center) || !ReadVector(v.find("size"), out.size)) return false;
  return out.size.x > 0 && out.size.y > 0 && out.size.z > 0;
}

// Needs a non-null error. An empty list passes, a missing key does not.
bool ReadBoxes(const Value& doc, const char* key, std::vector<LayoutBox>& out, std::string* error) {
  const Value* list = doc.find(key);
  if (!list || !list->isList()) {
    *error = Str("\"", key, "\" is missing or not a list");
    return false;
  }
  for (std::size_t i = 0; i < list->asList().size(); ++i) {
    LayoutBox b;
    if (!ReadBox(list->asList()[i], b)) {
      *error = Str(key, "[", i, "] needs a finite \"center\" and a positive \"size\"");
      return false;
    }
    out.push_back(b);
  }
  return true;
}

bool ReadPoints(const Value& doc, const char* key, std::vector<Vector3>& out, std::string* error) {
  const Value* list = doc.find(key);
  if (!list || !list->isList()) {
    *error = Str("\"", key, "\" is missing or not a list");
    return false;
  }
  for (std::size_t i = 0; i < list->asList().size(); ++i) {
    Vector3 p;
    if (!ReadVector(&list->asList()[i], p)) {
      *error = Str(key, "[", i, "] is not a finite [x, y, z]");
      return false;
    }
    out.push_back(p);
  }
  return true;
}
}  // namespace

bool ParseLayout(const std::string& text, Layout& out, std::string* error) {
  std::string scratch;
  // The helpers write through error unconditionally, so a caller's null is replaced by a local
  // string.
  if (!error) error = &scratch;
  engine::JsonError jerr;
  std::optional<Value> doc = engine::ParseJson(text, &jerr);
  if (!doc) {
    *error = engine::FormatJsonError("layout", jerr);
    return false;
  }
  if (!doc->isMap()) {
    *error = "the layout is not a JSON object";
    return false;
  }
  Layout l;
  // The seed is the one optional part: if it is absent, negative or not an integer, the default of
  // 1 stays and no error is raised.
  if (const Value* seed = doc->find("seed"); seed && seed->isInt() && seed->asInt() >= 0)
    l.seed = static_cast<std::uint64_t>(seed->asInt());
  const Value* floor = doc->find("floor");
  if (!floor || !ReadBox(*floor, l.floor)) {
    *error = "\"floor\" needs a finite \"center\" and a positive \"size\"";
    return false;
  }
  if (!ReadBoxes(*doc, "walls", l.walls, error) || !ReadBoxes(*doc, "obstacles", l.obstacles, error) ||
      !ReadPoints(*doc, "dynamicBoxes", l.dynamicBoxes, error) || !ReadPoints(*doc, "agentSpawns", l.agentSpawns, error))
    return false;
  out = std::move(l);
  return true;
}

bool LoadLayout(const std::filesystem::path& file, Layout& out, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = Str("cannot read ", file.string());
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseLayout(text.str(), out, error)) {
    if (error) *error = Str(file.string(), ": ", *error);
    return false;
  }
  return true;
}

}  // namespace bench
