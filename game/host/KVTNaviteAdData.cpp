/*
 * Turns the host's JSON text into a typed ad record and back. Read parses the text, insists on an
 * object at the top and hands each nested part to that part's own From, which falls back to
 * defaults. Only a failure at the top level yields no record at all.
 */
#include "game/host/KVTNaviteAdData.h"

#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include "game/host/HostPayload.h"

namespace game {
using engine::Str;

std::optional<KVTNaviteAdData> KVTNaviteAdData::Read(std::string_view json) {
  engine::JsonError error;
  std::optional<engine::Value> doc = engine::ParseJson(json, &error);
  if (!doc) {
    engine::Log::Warning(Str("native ad payload is not JSON: ", error.message));
    return std::nullopt;
  }
  if (!doc->isMap()) {
    engine::Log::Warning(Str("native ad payload is not a JSON object but ", engine::Value::TypeName(doc->type())));
    return std::nullopt;
  }
  KVTNaviteAdData d;
  HostPayload::ReadInt(*doc, "code", d.code, "data");
  if (const engine::Value* list = doc->find("adList")) {
    if (!list->isList()) {
      engine::Log::Warning("host payload data.adList: expected a list; the field keeps its zero value");
    } else {
      for (const engine::Value& item : list->asList()) {
        // Tested before the push, so 16 ads are kept and the seventeenth logs one warning and ends
        // the loop.
        if (d.adList.size() == HostPayload::kMaxItems) {
          engine::Log::Warning(
              Str("host payload data.adList: only the first ", HostPayload::kMaxItems, " ads are kept"));
          break;
        }
        // An entry that is not a map still takes a slot, as an ad with empty fields, so a
        // non-empty adList does not prove there is something to show.
        d.adList.push_back(KVTNaviteAdItem::From(item));
      }
    }
  }
  if (const engine::Value* c = doc->find("config")) d.config = KVTADConfig::From(*c);
  if (const engine::Value* i = doc->find("icon")) d.icon = KVTIconAd::From(*i);
  return d;
}

engine::Value KVTNaviteAdData::ToValue() const {
  engine::Value::List ads;
  for (const KVTNaviteAdItem& a : adList) ads.push_back(a.ToValue());
  return engine::Value::Map{
      {"adList", std::move(ads)}, {"code", code}, {"config", config.ToValue()}, {"icon", icon.ToValue()}};
}

std::string KVTNaviteAdData::ToJson() const { return engine::WriteJson(ToValue()); }

}  // namespace game
