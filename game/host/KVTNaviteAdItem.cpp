/*
 * Builds one ad from a map and turns it back into one. From starts with a default item and lets
 * each reader overwrite its own field, so one bad field leaves the others intact. ToValue writes
 * the same twelve keys.
 */
#include "game/host/KVTNaviteAdItem.h"

#include "game/host/HostPayload.h"

namespace game {
using namespace HostPayload;

KVTNaviteAdItem KVTNaviteAdItem::From(const engine::Value& v) {
  KVTNaviteAdItem a;
  if (!v.isMap()) return a;
  ReadString(v, "adId", a.adId, "adList[]");
  ReadString(v, "title", a.title, "adList[]");
  ReadString(v, "desc", a.desc, "adList[]");
  ReadString(v, "source", a.source, "adList[]");
  ReadString(v, "icon", a.icon, "adList[]");
  // A non-string among the entries read leaves the whole list empty, while a list that is too long
  // only loses its tail.
  ReadStrings(v, "imgUrlList", a.imgUrlList, "adList[]");
  ReadStrings(v, "videoUrlList", a.videoUrlList, "adList[]");
  ReadStrings(v, "videoRatio", a.videoRatio, "adList[]");
  ReadString(v, "logoUrl", a.logoUrl, "adList[]");
  ReadString(v, "clickBtnTxt", a.clickBtnTxt, "adList[]");
  ReadInt(v, "creativeType", a.creativeType, "adList[]");
  ReadInt(v, "interactionType", a.interactionType, "adList[]");
  return a;
}

// The vectors go through Strings to become Value lists; the other fields convert directly.
engine::Value KVTNaviteAdItem::ToValue() const {
  return engine::Value::Map{{"adId", adId},
                            {"title", title},
                            {"desc", desc},
                            {"source", source},
                            {"icon", icon},
                            {"imgUrlList", Strings(imgUrlList)},
                            {"videoUrlList", Strings(videoUrlList)},
                            {"videoRatio", Strings(videoRatio)},
                            {"logoUrl", logoUrl},
                            {"clickBtnTxt", clickBtnTxt},
                            {"creativeType", creativeType},
                            {"interactionType", interactionType}};
}

}  // namespace game
