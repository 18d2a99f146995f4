/*
 * Gives each distribution channel a fixed number and a registered name, so that a name in the
 * host's answer can be turned into a typed value. ParseChannel in ClientIdeMessage.cpp walks the
 * registered names and takes the value whose name equals the string.
 */
#pragma once
// The distribution channel; the host names it by its member name.
#include <cstdint>

#include "engine/reflect/Reflect.h"

namespace game {

// Null is the starting value of the receiver's settings, and it also stands when an answer carries
// no "channelName".
enum class Channel : std::int32_t {
  Null = 0,
  vivo = 1,
  huawei = 2,
  huawei_o = 3,
  huawei_blank = 4,
  test = 5,
  xiaomi = 6,
  oppo = 7,
  honor = 8,
  honor_o = 9,
  douyin = 10,
  douyin_rpk = 11,
  vivo_rpk = 12,
  vivo_o_rpk = 13,
  oppo_rpk = 14,
  oppo_o_rpk = 15,
  xiaomi_rpk = 16,
  xiaomi_o_rpk = 17,
  huawei_rpk = 18,
  huawei_o_rpk = 19,
  honor_rpk = 20,
  honor_o_rpk = 21,
  google = 22,
  g233 = 23,
  wx = 24,
  other = 25,
};

}  // namespace game

// The comparison in EnumByName is exact, case included: "vivo" gives 1, while "Vivo" matches
// nothing and the whole answer is rejected.
TOVAK_ENUM(game::Channel, {game::Channel::Null, "Null"}, {game::Channel::vivo, "vivo"},
           {game::Channel::huawei, "huawei"}, {game::Channel::huawei_o, "huawei_o"},
           {game::Channel::huawei_blank, "huawei_blank"}, {game::Channel::test, "test"},
           {game::Channel::xiaomi, "xiaomi"}, {game::Channel::oppo, "oppo"}, {game::Channel::honor, "honor"},
           {game::Channel::honor_o, "honor_o"}, {game::Channel::douyin, "douyin"},
           {game::Channel::douyin_rpk, "douyin_rpk"}, {game::Channel::vivo_rpk, "vivo_rpk"},
           {game::Channel::vivo_o_rpk, "vivo_o_rpk"}, {game::Channel::oppo_rpk, "oppo_rpk"},
           {game::Channel::oppo_o_rpk, "oppo_o_rpk"}, {game::Channel::xiaomi_rpk, "xiaomi_rpk"},
           {game::Channel::xiaomi_o_rpk, "xiaomi_o_rpk"}, {game::Channel::huawei_rpk, "huawei_rpk"},
           {game::Channel::huawei_o_rpk, "huawei_o_rpk"}, {game::Channel::honor_rpk, "honor_rpk"},
           {game::Channel::honor_o_rpk, "honor_o_rpk"}, {game::Channel::google, "google"},
           {game::Channel::g233, "g233"}, {game::Channel::wx, "wx"}, {game::Channel::other, "other"});
