/*
 * Builds animation clips, either from JSON or curve by curve from code, and maps property names to
 * channels and back. FromJson walks the top-level members and hands each curve to ReadCurve, which
 * hands each key to ReadKey. The readers return an empty string on success or a reason on failure,
 * and each level puts its position in front, giving for example "Anim/DoorOpen.json: curve 0: key
 * 2: keys must be in time order". The first error ends the parse and no partial clip is returned.
 */
#include "engine/anim/AnimationClip.h"

#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The order must match the first nine AnimChannel values, because the index is cast straight to
// the enum: index 4, "localEulerAngles.y", is LocalEulerY. A new transform channel needs an entry
// here, a place before Field in the enum, and a new bound in both lookups below.
constexpr const char* kChannelNames[] = {
    "localPosition.x",    "localPosition.y", "localPosition.z", "localEulerAngles.x", "localEulerAngles.y",
    "localEulerAngles.z", "localScale.x",    "localScale.y",    "localScale.z",
};

bool Finite(double d) { return std::isfinite(d); }

// One key from [t, v] or {time, value, inTangent, outTangent}; `given` tells which
// tangents the data fixed.
std::string ReadKey(const Value& v, Keyframe& key, bool& givenIn, bool& givenOut) {
  // Separate flags are needed because a tangent of 0 in the data is a real choice and looks the
  // same as the default.
  givenIn = givenOut = false;
  if (v.isList()) {
    const auto& l = v.asList();
    if (l.size() != 2 || !l[0].isNumber() || !l[1].isNumber()) return "a key list is [time, value]";
    key.time = static_cast<float>(l[0].asNumber());
    key.value = static_cast<float>(l[1].asNumber());
  } else if (v.isMap()) {
    const Value* t = v.find("time");
    const Value* val = v.find("value");
    if (!t || !val || !t->isNumber() || !val->isNumber()) return "a key needs numbers \"time\" and \"value\"";
    key.time = static_cast<float>(t->asNumber());
    key.value = static_cast<float>(val->asNumber());
    for (const auto& [k, member] : v.asMap()) {
      if (k == "time" || k == "value") continue;
      if (k != "inTangent" && k != "outTangent") return "unknown key member \"" + k + "\"";
      if (!member.isNumber()) return "\"" + k + "\" must be a number";
      (k == "inTangent" ? key.inTangent : key.outTangent) = static_cast<float>(member.asNumber());
      (k == "inTangent" ? givenIn : givenOut) = true;
    }
  } else {
    return "a key is [time, value] or {\"time\", \"value\", ...}";
  }
  if (!Finite(key.time) || !Finite(key.value) || key.time < 0) return "key time and value must be finite, time >= 0";
  return {};
}

// May leave `out` partly filled when it returns an error, so the caller must then discard it.
std::string ReadCurve(const Value& c, CurveBinding& out) {
  if (!c.isMap()) return "a curve is an object";
  // Unknown members are refused first, so a misspelt "tangent" is an error instead of a silent
  // fall back to linear.
  for (const auto& [k, v] : c.asMap())
    if (k != "path" && k != "property" && k != "component" && k != "field" && k != "keys" && k != "tangents")
      return "unknown member \"" + k + "\"";
  if (const Value* p = c.find("path")) {
    if (!p->isString()) return "\"path\" must be a string";
    out.path = p->asString();
  }
  const Value* component = c.find("component");
  const Value* property = c.find("property");
  if (component) {
    const Value* field = c.find("field");
    if (!component->isString() || !field || !field->isString())
      return "a field curve needs strings \"component\" and \"field\"";
    if (property) return "a curve has either \"property\" or \"component\" and \"field\"";
    // The type and field are resolved while loading, so the component must already be registered
    // by then. Only their names are stored in the binding.
    const TypeInfo* type = TypeRegistry::instance().Find(component->asString());
    if (!type) return "unknown component type \"" + component->asString() + "\"";
    const FieldInfo* f = type->FindField(field->asString());
    if (!f) return "component " + component->asString() + " has no field \"" + field->asString() + "\"";
    // A curve yields a float, so only number fields can take its value.
    if (f->typeName() != "float" && f->typeName() != "int")
      return "field " + component->asString() + "." + field->asString() + " is a " + f->typeName() + ", not a number";
    // Curve values are written through the field's setter, so a read-only field cannot be driven.
    if (f->readOnly) return "field " + component->asString() + "." + field->asString() + " is read-only";
    out.channel = AnimChannel::Field;
    out.component = component->asString();
    out.field = field->asString();
  } else {
    if (!property || !property->isString()) return "a curve needs a \"property\" (or \"component\" and \"field\")";
    auto ch = AnimationClip::ChannelByName(property->asString());
    if (!ch)
      return "unknown property \"" + property->asString() +
             "\" (localPosition.x/y/z, localEulerAngles.x/y/z, localScale.x/y/z)";
    out.channel = *ch;
  }

  AnimationCurve::Tangents mode = AnimationCurve::Tangents::Linear;
  if (const Value* t = c.find("tangents")) {
    // A value that is not a string becomes empty and ends in the error branch below.
    const std::string s = t->isString() ? t->asString() : "";
    if (s == "linear")
      mode = AnimationCurve::Tangents::Linear;
    else if (s == "smooth")
      mode = AnimationCurve::Tangents::Smooth;
    else if (s == "flat")
      mode = AnimationCurve::Tangents::Flat;
    else if (s == "constant")
      mode = AnimationCurve::Tangents::Constant;
    else
      return "\"tangents\" is one of linear, smooth, flat, constant";
  }
  const Value* keys = c.find("keys");
  if (!keys || !keys->isList() || keys->asList().empty()) return "a curve needs a non-empty \"keys\" list";
  std::vector<Keyframe> list;
  std::vector<std::pair<bool, bool>> given;
  // Below any time ReadKey accepts, so the first key passes the order check.
  float last = -1;
  for (std::size_t i = 0; i < keys->asList().size(); ++i) {
    Keyframe k;
    bool gi, go;
    std::string err = ReadKey(keys->asList()[i], k, gi, go);
    if (!err.empty()) return "key " + std::to_string(i) + ": " + err;
    // Equal times are allowed and make a jump: with keys at 0, 1, 1 and 2, the curve at time 1
    // takes the value of the second key there.
    if (k.time < last) return "key " + std::to_string(i) + ": keys must be in time order";
    last = k.time;
    list.push_back(k);
    given.emplace_back(gi, go);
  }
  // The keys are already in time order and the curve's sort is stable, so index i still means the
  // same key in `list`, `given` and the curve, even with equal times.
  AnimationCurve curve(list);
  curve.SetTangents(mode);
  // Tangents written in the data override the computed ones.
  std::vector<Keyframe> keysOut = curve.keys();
  for (std::size_t i = 0; i < keysOut.size(); ++i) {
    // Each side is overridden on its own. For linear keys (0, 0) and (0.5, 2) the computed slope
    // is 4; an outTangent of 8 on the first key replaces only that, and the second key still
    // arrives with 4.
    if (given[i].first) keysOut[i].inTangent = list[i].inTangent;
    if (given[i].second) keysOut[i].outTangent = list[i].outTangent;
  }
  out.curve = AnimationCurve(std::move(keysOut));
  return {};
}

}  // namespace

std::optional<AnimChannel> AnimationClip::ChannelByName(std::string_view property) {
  for (int i = 0; i < 9; ++i)
    if (property == kChannelNames[i]) return static_cast<AnimChannel>(i);
  return std::nullopt;
}

const char* AnimationClip::ChannelName(AnimChannel channel) {
  const int i = static_cast<int>(channel);
  // Field comes right after the nine transform channels, so it has no table entry and gets the
  // fallback text.
  return i >= 0 && i < 9 ? kChannelNames[i] : "field";
}

bool AnimationClip::SetCurve(std::string path, std::string_view property, AnimationCurve curve) {
  auto ch = ChannelByName(property);
  if (!ch) {
    Log::Error(Str("clip \"", name, "\": unknown property \"", property, "\""));
    return false;
  }
  // The length only grows: a clip of 2 seconds keeps its length for a curve ending at 1.2 and
  // becomes 3 for one ending at 3.
  if (curve.endTime() > length) length = curve.endTime();
  curves.push_back({std::move(path), *ch, {}, {}, std::move(curve)});
  return true;
}

void AnimationClip::SetFieldCurve(std::string path, std::string component, std::string field, AnimationCurve curve) {
  if (curve.endTime() > length) length = curve.endTime();
  curves.push_back({std::move(path), AnimChannel::Field, std::move(component), std::move(field), std::move(curve)});
}

std::optional<AnimationClip> AnimationClip::FromJson(const Value& json, const std::string& source, std::string* error) {
  const auto fail = [&](const std::string& why) -> std::optional<AnimationClip> {
    if (error) *error = source + ": " + why;
    return std::nullopt;
  };
  if (!json.isMap()) return fail("a clip is an object");
  AnimationClip clip;
  // Set before the loop so that a "name" member replaces it wherever it stands in the object.
  // "Anim/DoorOpen.json" gives "DoorOpen".
  clip.name = std::filesystem::path(source).stem().string();
  bool hasLength = false;
  for (const auto& [k, v] : json.asMap()) {
    if (k == "name") {
      if (!v.isString() || v.asString().empty()) return fail("\"name\" must be a non-empty string");
      clip.name = v.asString();
    } else if (k == "length") {
      if (!v.isNumber() || !Finite(v.asNumber()) || v.asNumber() < 0) return fail("\"length\" must be a number >= 0");
      clip.length = static_cast<float>(v.asNumber());
      // A flag, not a test for zero, because 0 is a valid written length.
      hasLength = true;
    } else if (k == "wrapMode") {
      std::string err = ValueTraits<WrapMode>::From(v, clip.wrapMode, ResolveContext{});
      if (!err.empty()) return fail("wrapMode: " + err);
    } else if (k == "curves") {
      if (!v.isList()) return fail("\"curves\" must be a list");
      for (std::size_t i = 0; i < v.asList().size(); ++i) {
        CurveBinding b;
        std::string err = ReadCurve(v.asList()[i], b);
        if (!err.empty()) return fail("curve " + std::to_string(i) + ": " + err);
        clip.curves.push_back(std::move(b));
      }
    } else {
      return fail("unknown member \"" + k + "\"");
    }
  }
  // Runs after the loop, when all the curves are known. Curves ending at 0.5 and 1.2 give 1.2; a
  // written length is kept even when it is shorter than the last key.
  if (!hasLength)
    for (const CurveBinding& b : clip.curves) clip.length = std::max(clip.length, b.curve.endTime());
  return clip;
}

}  // namespace engine
