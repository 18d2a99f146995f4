/*
 * Holds an ad's texts, media lists and numeric types, with conversion from and to a Value map.
 */
#pragma once
// One native ad as the host sends it.
#include <string>
#include <vector>

#include "engine/reflect/Value.h"

namespace game {

struct KVTNaviteAdItem {
  std::string adId;
  std::string title;
  std::string desc;
  std::string source;
  std::string icon;
  std::vector<std::string> imgUrlList;
  std::vector<std::string> videoUrlList;
  std::vector<std::string> videoRatio;
  std::string logoUrl;
  std::string clickBtnTxt;
  int creativeType = 0;
  int interactionType = 0;

  // Reports no failure: a non-map gives a default item, and each list comes back with at most 16
  // entries.
  static KVTNaviteAdItem From(const engine::Value& v);
  engine::Value ToValue() const;
  bool operator==(const KVTNaviteAdItem&) const = default;
};

}  // namespace game
