/*
 * Reads the icon placement from the host's map and writes it back under the same five keys, which
 * keeps a round trip complete.
 */
#include "game/host/KVTIconAd.h"

#include "game/host/HostPayload.h"

namespace game {
using namespace HostPayload;

KVTIconAd KVTIconAd::From(const engine::Value& v) {
  KVTIconAd a;
  // Not a map: the caller silently gets type 0, empty strings and zero numbers.
  if (!v.isMap()) return a;
  ReadInt(v, "type", a.type, "icon");
  ReadString(v, "horizontal", a.horizontal, "icon");
  ReadString(v, "vertical", a.vertical, "icon");
  ReadInt(v, "horizontal_num", a.horizontal_num, "icon");
  ReadInt(v, "vertical_num", a.vertical_num, "icon");
  return a;
}

engine::Value KVTIconAd::ToValue() const {
  return engine::Value::Map{{"type", type},
                            {"horizontal", horizontal},
                            {"vertical", vertical},
                            {"horizontal_num", horizontal_num},
                            {"vertical_num", vertical_num}};
}

}  // namespace game
