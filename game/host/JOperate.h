#pragma once
// The operation types the host passes back with "callAcceptOperate".
#include <string_view>

namespace game {

struct JOperate {
  static constexpr std::string_view LBR = "Lucky bag rain";
  static constexpr std::string_view RP = "Random props";
};

}  // namespace game
