#pragma once
// The native-ad payload of "callNaviteData" and "callIconNaviteData".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/host/KVTADConfig.h"
#include "game/host/KVTIconAd.h"
#include "game/host/KVTNaviteAdItem.h"

namespace game {

struct KVTNaviteAdData {
  std::vector<KVTNaviteAdItem> adList;
  int code = 0;  // 200: an ad to show
  KVTADConfig config;
  KVTIconAd icon;

  // Reads the payload field by field: missing or mistyped fields keep their zero values, keys
  // not listed are ignored, lists are capped. Nothing when the text is not a JSON object.
  static std::optional<KVTNaviteAdData> Read(std::string_view json);
  engine::Value ToValue() const;
  std::string ToJson() const;
  bool operator==(const KVTNaviteAdData&) const = default;
};

}  // namespace game
